-- Runs Vesk (arg[1]: "lv2" or "vst3") in an Ardour session on the dummy audio backend: a source
-- track plays the bursts, one track records them dry and another records Vesk's output of them.
-- arg[2]: the session folder; arg[3], arg[4]: the sample rate and the block size.
local session = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session.lua")
local rate, block = tonumber (arg[3]), tonumber (arg[4])

local s = session.start (arg[2], rate, block)
local src = session.addSource (s, "src", "Vesk Check Bursts")
local fx, dry, wet = session.newTrack (s, "fx"), session.newTrack (s, "dry"), session.newTrack (s, "wet")
local vesk = session.addVesk (s, fx, arg[1])
fx:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
session.connect (src, fx)
session.connect (src, dry)
session.connect (fx, wet)
session.record (s, rate, vesk, { dry, wet })
