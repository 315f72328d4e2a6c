-- Shared by the Ardour check's session scripts (run by ardour7-lua).

ARDOUR.config():set_hide_dummy_backend(false)
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the Dummy backend is missing")

check = {}

check.session_dir = assert(os.getenv("BRIMEL_ARDOUR_SESSION_DIR"), "BRIMEL_ARDOUR_SESSION_DIR is not set")
check.session_name = "check"
check.plugin_name = "Brimel Rurev Test"

function check.fail(message)
	print("FAIL  " .. message)
	os.exit(1)
end

-- A fault that spoils one result but not the rest of the run.
check.problems = 0
function check.problem(message)
	print("FAIL  " .. message)
	check.problems = check.problems + 1
end

-- The last line of a run that did all it was asked to; the check's script
-- looks for it to tell a finished run from one Ardour cut short.
function check.finish(marker)
	print(marker)
	io.stdout:flush()
	os.exit(check.problems == 0 and 0 or 1)
end

function check.plugin_info(kind)
	for p in ARDOUR.LuaAPI.list_plugins():iter() do
		if p.name == check.plugin_name and p.type == kind then return p end
	end
	check.fail("Ardour does not list the " .. (kind == ARDOUR.PluginType.VST3 and "VST3" or "LV2") .. " plug-in")
end

function check.new_plugin(session, kind)
	local info = check.plugin_info(kind)
	local plugin = ARDOUR.LuaAPI.new_plugin(session, info.unique_id, kind, "")
	if plugin:isnil() then check.fail("Ardour cannot instantiate " .. info.unique_id) end
	return plugin
end

-- Ardour's own control for a parameter of the plug-in, by its name. VST3
-- controls are normalised; LV2 controls hold the parameter's own units.
function check.control(processor, name)
	local automatable = processor:to_automatable()
	for parameter in automatable:all_automatable_params():iter() do
		local control = automatable:automation_control(parameter, false)
		if not control:isnil() and control:desc().label == name then return control end
	end
	check.fail("no control named '" .. name .. "'")
end

function check.set(processor, name, value)
	check.control(processor, name):set_value(value, PBD.GroupControlDisposition.NoGroup)
end

-- The plug-in on a track: the first plug-in insert.
function check.plugin_on(route)
	local processor = route:nth_plugin(0)
	if processor:isnil() then check.fail(route:name() .. " has no plug-in") end
	return processor
end

function check.route(session, name)
	local route = session:route_by_name(name)
	if route:isnil() then check.fail("the session has no track '" .. name .. "'") end
	return route
end

-- Values the plug-in gets through its controls only arrive with a processed block.
function check.settle()
	ARDOUR.LuaAPI.wait_for_process_callback(8, 2000)
end

function check.save(session)
	if session:save_state("", false, false, false, false, false) ~= 0 then check.fail("saving the session failed") end
end

-- Reads the parameter table that brimel_ardour_tool prints: ID, name, plain, normalised.
function check.read_parameters(path)
	local rows = {}
	for line in io.lines(path) do
		local id, name, plain, normalised = line:match("^([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)$")
		if id then rows[#rows + 1] = { id = id, name = name, plain = tonumber(plain), normalised = tonumber(normalised) } end
	end
	return rows
end

function check.value_for(kind, row)
	return kind == ARDOUR.PluginType.VST3 and row.normalised or row.plain
end
