ardour {
	["type"]    = "dsp",
	name        = "Vesk Check Bursts",
	category    = "Utility",
	license     = "GPL-3.0",
	author      = "Vesk",
	description = [[Decaying noise bursts, by default one every 21000 samples, 15000 samples long, the same on every run: hits for Vesk to react to.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Period", min = 1000, max = 1000000, default = 21000, integer = true, unit = "samples" },
		{ ["type"] = "input", name = "Length", min = 1, max = 1000000, default = 15000, integer = true, unit = "samples" },
	}
end

local t = 0
local seed = 12345

function dsp_run (ins, outs, n_samples)
	local ctrl = CtrlPorts:array ()
	local period, length = ctrl[1], ctrl[2]
	local left = outs[1]:array()
	local right = outs[2]:array()
	for i = 1, n_samples do
		local k = t % period
		local v = 0
		if k < length then
			seed = (seed * 1103515245 + 12345) % 2147483648
			v = (seed / 1073741824 - 1) * 0.7 * math.exp (-k / 4000)
		end
		left[i] = v
		right[i] = v * 0.8
		t = t + 1
	end
end
