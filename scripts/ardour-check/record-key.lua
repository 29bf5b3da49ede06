-- Routes a key to Vesk (arg[1]: "lv2" or "vst3") in an Ardour session on the dummy audio backend, as
-- the Pin Configuration window does: a track playing a steady tone goes through two Vesks whose hits
-- come from their key ("Key Input"). One gets a sidechain input fed by a send on a track of short
-- bursts, one every 1.5 s; the other gets no sidechain. Tracks record the tone ("dry"), the bursts
-- ("key") and the two outputs ("wet" with the key routed, "bare" without).
-- arg[2]: the session folder; arg[3], arg[4]: the sample rate and the block size.
local session = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session.lua")
local rate, block = tonumber (arg[3]), tonumber (arg[4])

local s = session.start (arg[2], rate, block)
local tone = session.addSource (s, "tone", "Vesk Check Tone")
local clicks, bursts = session.addSource (s, "clicks", "Vesk Check Bursts")
ARDOUR.LuaAPI.set_processor_param (bursts, 0, 3 * rate // 2) -- period: 1.5 s
ARDOUR.LuaAPI.set_processor_param (bursts, 1, rate // 20) -- length: 50 ms

local function keyedVesk (name)
	local fx = session.newTrack (s, name)
	fx:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	session.connect (tone, fx)
	local vesk = session.addVesk (s, fx, arg[1])
	-- "Trigger Source": VST3 shows it from 0 to 1, LV2 in its own units from 0 to 2; "Key Input", the
	-- second of its three choices, is the middle of either range.
	local automatable = vesk:to_automatable ()
	for _, p in ipairs (automatable:all_automatable_params ():table ()) do
		local c = automatable:automation_control (p, false)
		if c:name () == "Trigger Source" or c:name () == "property-urn:ostrelaudio:vesk:triggerSource" then
			c:set_value ((c:desc ().lower + c:desc ().upper) / 2, PBD.GroupControlDisposition.NoGroup)
			print ("key: " .. name .. " listens to its key (Trigger Source at " .. c:get_value () .. ")")
		end
	end
	return fx, vesk
end
local fx, vesk = keyedVesk ("fx")
local fxBare = keyedVesk ("fx-bare")

-- The Pin Configuration window's "Sidechain" button, then its sidechain's connection to a track: a
-- send on that track, removed again when it is disconnected.
fx:add_sidechain (vesk)
local key = vesk:to_plugininsert ():sidechain_input ()
assert (not key:isnil (), "Ardour gave Vesk no sidechain input")
local send = ARDOUR.LuaAPI.new_send (s, clicks, clicks:amp ()):to_send ()
assert (not send:isnil (), "Ardour made no send on the key's track")
send:set_remove_on_disconnect (true)
for c = 0, 1 do
	assert (send:output ():audio (c):connect (key:audio (c):name ()) == 0, "the send did not connect to the sidechain")
end
print ("key: the sends of \"clicks\" feed " .. key:name ())

local dry, keyTake, wet, bare = session.newTrack (s, "dry"), session.newTrack (s, "key"), session.newTrack (s, "wet"), session.newTrack (s, "bare")
session.connect (tone, dry)
session.connect (clicks, keyTake)
session.connect (fx, wet)
session.connect (fxBare, bare)
session.record (s, rate, vesk, { dry, keyTake, wet, bare })
