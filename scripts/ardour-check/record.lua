-- Runs Vesk (arg[1]: "lv2" or "vst3") in an Ardour session on the dummy audio backend: a source
-- track plays the bursts, one track records them dry and another records Vesk's output of them.
-- arg[2]: the session folder; arg[3], arg[4]: the sample rate and the block size.
local ptype = arg[1] == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local id = arg[1] == "vst3" and "Vesk" or "urn:ostrelaudio:vesk"
local rate, block = tonumber (arg[3]), tonumber (arg[4])

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (block)
assert (AudioEngine:start (false) == 0, "the dummy audio backend did not start")

local s = create_session (arg[2], "check", rate)
local function newTrack (name)
	local t = s:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
	t:input ():disconnect_all (nil)
	return t
end
local src, fx, dry, wet = newTrack ("src"), newTrack ("fx"), newTrack ("dry"), newTrack ("wet")

local bursts = ARDOUR.LuaAPI.new_plugin (s, "Vesk Check Bursts", ARDOUR.PluginType.Lua, "")
assert (not bursts:isnil (), "the burst generator script was not found")
src:add_processor_by_index (bursts, 0, nil, true)
local vesk = ARDOUR.LuaAPI.new_plugin (s, id, ptype, "")
assert (not vesk:isnil (), "Ardour did not find Vesk (" .. arg[1] .. ")")
fx:add_processor_by_index (vesk, 0, nil, true)

for _, t in ipairs ({ src, fx }) do
	t:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
end
for c = 0, 1 do
	fx:input ():audio (c):connect (src:output ():audio (c):name ())
	dry:input ():audio (c):connect (src:output ():audio (c):name ())
	wet:input ():audio (c):connect (fx:output ():audio (c):name ())
end
for _, t in ipairs ({ dry, wet }) do
	t:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
end

-- A plug-in tells the host of a latency change through the host's message loop: give Ardour time to
-- take the look-ahead in before it places the takes.
ARDOUR.LuaAPI.usleep (2000000)
s:maybe_enable_record (false)
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
-- 10 s of audio, however long the dummy backend takes for it (it falls behind real time when the
-- machine is busy).
local waited = 0
repeat
	ARDOUR.LuaAPI.usleep (100000)
	waited = waited + 1
until s:transport_sample () >= 10 * rate or waited > 1200
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
print ("latency reported to Ardour: " .. vesk:signal_latency () .. " samples")
s:save_state ("", false, false, false, false, false)
close_session ()
