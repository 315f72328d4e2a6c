-- The tracks of the Ardour check's session. Each exported track has a snapshot
-- of its own in which it alone plays into the master bus.

local VST3, LV2 = ARDOUR.PluginType.VST3, ARDOUR.PluginType.LV2

-- name; its input channels; the plug-in's format (none: a control track);
-- exported: has a snapshot to export; the signal it plays; sidechain: fed by "key".
check.tracks = {
	{ name = "control-stereo", inputs = 2, exported = true, signal = "program-stereo.wav" },
	{ name = "vst3-stereo", inputs = 2, format = VST3, exported = true, signal = "program-stereo.wav" },
	{ name = "lv2-stereo", inputs = 2, format = LV2, exported = true, signal = "program-stereo.wav" },
	{ name = "control-mono", inputs = 1, exported = true, signal = "program-mono.wav" },
	{ name = "vst3-mono", inputs = 1, format = VST3, exported = true, signal = "program-mono.wav" },
	{ name = "lv2-mono", inputs = 1, format = LV2, exported = true, signal = "program-mono.wav" },
	{ name = "vst3-sidechain", inputs = 2, format = VST3, exported = true, signal = "program-stereo.wav", sidechain = true },
	{ name = "lv2-sidechain", inputs = 2, format = LV2, exported = true, signal = "program-stereo.wav", sidechain = true },
	{ name = "key", inputs = 2, exported = true, signal = "key.wav" },
	{ name = "vst3-state", inputs = 2, format = VST3, signal = "program-stereo.wav" },
	{ name = "lv2-state", inputs = 2, format = LV2, signal = "program-stereo.wav" },
}

