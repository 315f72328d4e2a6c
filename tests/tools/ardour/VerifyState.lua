-- Reopens the Ardour check's session and reads every parameter of the two
-- state tracks back; then stores each plug-in's settings as an Ardour preset
-- and loads it into a fresh instance, which must show the same values. The
-- VST3 preset load is the one Ardour 7.3 can hang in; the check's script runs
-- this under a timeout.
--
-- VST3 values are read through Ardour's controls. Ardour keeps no values of
-- LV2 properties, so the session is saved at the end and the check's script
-- reads the LV2 values from the state each plug-in gave Ardour.

dofile(os.getenv("BRIMEL_ARDOUR_SCRIPTS") .. "/ArdourCommon.lua")

local VST3, LV2 = ARDOUR.PluginType.VST3, ARDOUR.PluginType.LV2
local expected = check.read_parameters(os.getenv("BRIMEL_ARDOUR_STATE_SETTINGS"))

-- Normalised values travel as floats; plain values print with nine digits.
local function matches(kind, row, value)
	local want = check.value_for(kind, row)
	return math.abs(value - want) <= 1.0e-6 * math.max(1.0, math.abs(want))
end

local function compare_all(what, kind, processor)
	local wrong = 0
	for _, row in ipairs(expected) do
		local value = check.control(processor, row.name):get_value()
		if not matches(kind, row, value) then
			wrong = wrong + 1
			print(string.format("        %s: %s is %.9g, not %.9g", what, row.name, value, check.value_for(kind, row)))
		end
	end
	if wrong == 0 then
		print(string.format("  ok    %s: %d of %d parameters", what, #expected, #expected))
	else
		check.problem(string.format("%s: %d of %d parameters differ", what, wrong, #expected))
	end
end

local function compare_or_leave_to_state(what, kind, processor)
	if kind == VST3 then compare_all(what, kind, processor) end
end

local function check_preset(session, kind, label, processor)
	local preset = processor:to_insert():plugin(0):save_preset("Brimel check " .. label)
	if not preset or preset.uri == "" then
		check.problem(label .. ": Ardour cannot save a preset")
		return
	end
	local track = session:new_audio_track(2, 2, nil, 1, label .. "-preset", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
	local fresh = check.new_plugin(session, kind)
	track:add_processor_by_index(fresh, 0, nil, true)
	print("        loading the " .. label .. " preset into a fresh instance")
	io.stdout:flush()
	if not fresh:to_insert():plugin(0):load_preset(preset) then
		check.problem(label .. ": Ardour cannot load the preset")
		return
	end
	check.settle()
	compare_or_leave_to_state(label .. " preset in a fresh instance", kind, fresh)
end

local session = load_session(check.session_dir, check.session_name)
if not session then check.fail("Ardour cannot reopen the session") end
check.settle()
for _, t in ipairs({ { "vst3-state", VST3, "VST3" }, { "lv2-state", LV2, "LV2" } }) do
	compare_or_leave_to_state(t[3] .. " after reopening", t[2], check.plugin_on(check.route(session, t[1])))
end
for _, t in ipairs({ { "vst3-state", VST3, "VST3" }, { "lv2-state", LV2, "LV2" } }) do
	check_preset(session, t[2], t[3], check.plugin_on(check.route(session, t[1])))
end
check.save(session)
close_session()
check.finish("VERIFIED")
