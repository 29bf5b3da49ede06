-- What record.lua and record-key.lua share: the dummy backend, tracks, Vesk, and a 10 s take.
local session = {}

function session.start (folder, rate, block)
	AudioEngine:set_backend ("None (Dummy)", "", "")
	AudioEngine:set_device_name ("Silence")
	AudioEngine:set_sample_rate (rate)
	AudioEngine:set_buffer_size (block)
	assert (AudioEngine:start (false) == 0, "the dummy audio backend did not start")
	return create_session (folder, "check", rate)
end

-- A stereo track with its input unconnected.
function session.newTrack (s, name)
	local t = s:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
	t:input ():disconnect_all (nil)
	return t
end

-- format: "lv2" or "vst3". Returns the plug-in insert.
function session.addVesk (s, track, format)
	local ptype = format == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
	local id = format == "vst3" and "Vesk" or "urn:ostrelaudio:vesk"
	local vesk = ARDOUR.LuaAPI.new_plugin (s, id, ptype, "")
	assert (not vesk:isnil (), "Ardour did not find Vesk (" .. format .. ")")
	track:add_processor_by_index (vesk, 0, nil, true)
	return vesk
end

-- A track playing one of the check's Lua generators, heard live.
function session.addSource (s, name, generator)
	local t = session.newTrack (s, name)
	local g = ARDOUR.LuaAPI.new_plugin (s, generator, ARDOUR.PluginType.Lua, "")
	assert (not g:isnil (), "the generator script \"" .. generator .. "\" was not found")
	t:add_processor_by_index (g, 0, nil, true)
	t:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	return t, g
end

function session.connect (from, to)
	for c = 0, 1 do
		to:input ():audio (c):connect (from:output ():audio (c):name ())
	end
end

-- Records 10 s on the given tracks, prints the latency `vesk` reports and saves the session.
function session.record (s, rate, vesk, tracks)
	for _, t in ipairs (tracks) do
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
end

return session
