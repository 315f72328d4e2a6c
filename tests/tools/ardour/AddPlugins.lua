-- Puts the plug-in on the Ardour check's tracks, in both formats: threshold
-- and depth set through Ardour's controls, a key track feeding two side-chains,
-- and two tracks whose plug-in has every parameter moved (for the state check).

dofile(os.getenv("BRIMEL_ARDOUR_SCRIPTS") .. "/ArdourCommon.lua")
dofile(os.getenv("BRIMEL_ARDOUR_SCRIPTS") .. "/Tracks.lua")

local function add_plugins(session)
	local export_settings = check.read_parameters(os.getenv("BRIMEL_ARDOUR_EXPORT_SETTINGS"))
	local state_settings = check.read_parameters(os.getenv("BRIMEL_ARDOUR_STATE_SETTINGS"))
	local key = check.route(session, "key")
	for _, t in ipairs(check.tracks) do
		if t[3] then
			local route = check.route(session, t[1])
			local plugin = check.new_plugin(session, t[3])
			if route:add_processor_by_index(plugin, 0, nil, true) ~= 0 then check.fail(t[1] .. ": Ardour refused the plug-in") end
			local settings = t[1]:find("state") and state_settings or export_settings
			for _, row in ipairs(settings) do check.set(plugin, row.name, check.value_for(t[3], row)) end
			if t[6] then
				if not route:add_sidechain(plugin) then check.fail(t[1] .. ": Ardour cannot add a side-chain") end
				local sidechain = plugin:to_insert():sidechain_input()
				if sidechain:isnil() or sidechain:n_ports():n_audio() < 2 then
					check.problem(t[1] .. ": Ardour made no two-channel side-chain input for the plug-in")
				else
					for c = 0, 1 do key:output():audio(c):connect(sidechain:audio(c):name()) end
				end
				check.set(plugin, "External SC", 1)
			end
			print(string.format("%-15s %s, %d in, strict I/O", t[1], plugin:display_name(), t[2]))
		end
	end
end

local session = load_session(check.session_dir, check.session_name)
if not session then check.fail("Ardour cannot open the session after the import") end
add_plugins(session)
check.settle()
check.save(session)
close_session()
check.finish("BUILT")
