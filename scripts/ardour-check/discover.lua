-- Starts Ardour once with a throwaway session (arg[1]), which makes it list the plug-in bundles it
-- finds; VST3 bundles are indexed afterwards by Ardour's scanner.
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
assert (AudioEngine:start (false) == 0, "the dummy audio backend did not start")
create_session (arg[1], "discover", 48000)
close_session ()
