-- Sets Vesk's LV2 choice parameter "latencyMode" to the values of its scale points, as a host's
-- drop-down sends them, and prints the latency the plug-in then reports to Ardour: the plug-in's own
-- reading of the choice. Ardour 7 shows LV2 parameters (patch:writable) as plain number controls
-- without their scale points, so the points come from the bundle's description, on the command line.
-- arg[1]: the session folder; arg[2] ...: the points as "label=value".
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (256)
assert (AudioEngine:start (false) == 0, "the dummy audio backend did not start")

local s = create_session (arg[1], "choice", 48000)
local t = s:new_audio_track (2, 2, nil, 1, "fx", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
local vesk = ARDOUR.LuaAPI.new_plugin (s, "urn:ostrelaudio:vesk", ARDOUR.PluginType.LV2, "")
assert (not vesk:isnil (), "Ardour did not find Vesk (lv2)")
t:add_processor_by_index (vesk, 0, nil, true)

local automatable = vesk:to_automatable ()
local control = nil
for _, p in ipairs (automatable:all_automatable_params ():table ()) do
	local c = automatable:automation_control (p, false)
	if c:name () == "property-urn:ostrelaudio:vesk:latencyMode" then control = c end
end
assert (control, "Ardour shows no control for latencyMode")
print ("choice: Ardour shows latencyMode as a control from " .. control:desc ().lower .. " to " .. control:desc ().upper)

for i = 2, #arg do
	local label, value = arg[i]:match ("^(.*)=([^=]*)$")
	control:set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
	-- The plug-in reports a new latency through Ardour's message loop.
	ARDOUR.LuaAPI.usleep (1500000)
	print ("choice: \"" .. label .. "\" sent as " .. value .. ", control at " .. control:get_value () .. ", latency " .. vesk:signal_latency () .. " samples")
end
close_session ()
