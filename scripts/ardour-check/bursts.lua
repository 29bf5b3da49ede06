ardour {
	["type"]    = "dsp",
	name        = "Vesk Check Bursts",
	category    = "Utility",
	license     = "GPL-3.0",
	author      = "Vesk",
	description = [[Decaying noise bursts, one every 21000 samples, the same on every run: hits for Vesk to react to.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local t = 0
local seed = 12345

function dsp_run (ins, outs, n_samples)
	local left = outs[1]:array()
	local right = outs[2]:array()
	for i = 1, n_samples do
		local k = t % 21000
		local v = 0
		if k < 15000 then
			seed = (seed * 1103515245 + 12345) % 2147483648
			v = (seed / 1073741824 - 1) * 0.7 * math.exp (-k / 4000)
		end
		left[i] = v
		right[i] = v * 0.8
		t = t + 1
	end
end
