-- Sets some of Vesk's VST3 parameters in an Ardour session, saves it, loads it again and reads them
-- back. arg[1]: the session folder. Prints "state: ok" when every value came back.
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (256)
assert (AudioEngine:start (false) == 0, "the dummy audio backend did not start")

-- Normalised values: threshold, engine (Spectral), swell mix, direction (Both), harmony, shape, output gain.
local wanted = { [0] = 0.25, [11] = 1.0, [14] = 0.8, [16] = 1.0, [18] = 0.5, [22] = 0.5, [28] = 0.75 }
local s = create_session (arg[1], "state", 48000)
local t = s:new_audio_track (2, 2, nil, 1, "fx", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
local vesk = ARDOUR.LuaAPI.new_plugin (s, "Vesk", ARDOUR.PluginType.VST3, "")
assert (not vesk:isnil (), "Ardour did not find Vesk (vst3)")
t:add_processor_by_index (vesk, 0, nil, true)
for i, v in pairs (wanted) do ARDOUR.LuaAPI.set_processor_param (vesk, i, v) end
ARDOUR.LuaAPI.usleep (300000)
s:save_state ("", false, false, false, false, false)
close_session ()

local reloaded = load_session (arg[1], "state"):route_by_name ("fx"):nth_plugin (0)
local ok = true
for i, v in pairs (wanted) do
	local value = ARDOUR.LuaAPI.get_processor_param (reloaded, i, true)
	if math.abs (value - v) > 1e-6 then
		print ("state: parameter " .. i .. " was " .. v .. ", came back as " .. value)
		ok = false
	end
end
close_session ()
if ok then print ("state: ok") end
