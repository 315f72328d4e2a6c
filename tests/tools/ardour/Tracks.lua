-- The tracks of the Ardour check's session. Each exported track has a snapshot
-- of its own in which it alone plays into the master bus.

local VST3, LV2 = ARDOUR.PluginType.VST3, ARDOUR.PluginType.LV2

-- name, input channels, plug-in, exported, input file, side-chain
check.tracks = {
	{ "control-stereo", 2, nil, true, "program-stereo.wav" },
	{ "vst3-stereo", 2, VST3, true, "program-stereo.wav" },
	{ "lv2-stereo", 2, LV2, true, "program-stereo.wav" },
	{ "control-mono", 1, nil, true, "program-mono.wav" },
	{ "vst3-mono", 1, VST3, true, "program-mono.wav" },
	{ "lv2-mono", 1, LV2, true, "program-mono.wav" },
	{ "vst3-sidechain", 2, VST3, true, "program-stereo.wav", true },
	{ "lv2-sidechain", 2, LV2, true, "program-stereo.wav", true },
	{ "key", 2, nil, true, "key.wav" },
	{ "vst3-state", 2, VST3, nil, "program-stereo.wav" },
	{ "lv2-state", 2, LV2, nil, "program-stereo.wav" },
}

