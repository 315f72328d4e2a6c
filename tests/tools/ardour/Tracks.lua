-- The tracks of the Ardour check's session. Every exported track plays into its
-- own pair of master channels, so one export holds every result next to the
-- control tracks without plug-in.

local VST3, LV2 = ARDOUR.PluginType.VST3, ARDOUR.PluginType.LV2

-- name, input channels, plug-in, first master channel (nil: not exported), input file, side-chain
check.tracks = {
	{ "control-stereo", 2, nil, 0, "program-stereo.wav" },
	{ "vst3-stereo", 2, VST3, 2, "program-stereo.wav" },
	{ "lv2-stereo", 2, LV2, 4, "program-stereo.wav" },
	{ "control-mono", 1, nil, 6, "program-mono.wav" },
	{ "vst3-mono", 1, VST3, 8, "program-mono.wav" },
	{ "lv2-mono", 1, LV2, 10, "program-mono.wav" },
	{ "vst3-sidechain", 2, VST3, 12, "program-stereo.wav", true },
	{ "lv2-sidechain", 2, LV2, 14, "program-stereo.wav", true },
	{ "key", 2, nil, 16, "key.wav" },
	{ "vst3-state", 2, VST3, nil, "program-stereo.wav" },
	{ "lv2-state", 2, LV2, nil, "program-stereo.wav" },
}
check.master_channels = 18

