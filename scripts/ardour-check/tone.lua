ardour {
	["type"]    = "dsp",
	name        = "Vesk Check Tone",
	category    = "Utility",
	license     = "GPL-3.0",
	author      = "Vesk",
	description = [[A steady 219.7 Hz sine, never a hit by itself: the sound Vesk shapes when the hits come from its key. No whole number of its cycles fits in less than 10 s at 48 kHz, so a take lines up with another in one way only.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 48000
local t = 0

function dsp_init (samplerate)
	rate = samplerate
end

function dsp_run (ins, outs, n_samples)
	local left = outs[1]:array()
	local right = outs[2]:array()
	for i = 1, n_samples do
		local v = 0.5 * math.sin (2 * math.pi * 219.7 * t / rate)
		left[i] = v
		right[i] = v
		t = t + 1
	end
end
