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
		if t.format then
			local route = check.route(session, t.name)
			local plugin = check.new_plugin(session, t.format)
			if route:add_processor_by_index(plugin, 0, nil, true) ~= 0 then check.fail(t.name .. ": Ardour refused the plug-in") end
			local settings = t.name:find("state") and state_settings or export_settings
			for _, row in ipairs(settings) do check.set(plugin, row.name, check.value_for(t.format, row)) end
			if t.sidechain then
				if not route:add_sidechain(plugin) then check.fail(t.name .. ": Ardour cannot add a side-chain") end
				local sidechain = plugin:to_insert():sidechain_input()
				if sidechain:isnil() or sidechain:n_ports():n_audio() < 2 then
					check.problem(t.name .. ": Ardour made no two-channel side-chain input for the plug-in")
				else
					for c = 0, 1 do key:output():audio(c):connect(sidechain:audio(c):name()) end
				end
				check.set(plugin, "External SC", 1)
			end
			if not route:strict_io() then check.problem(t.name .. ": the track lost its strict I/O") end
			print(string.format("%-15s %s, %d in, strict I/O", t.name, plugin:display_name(), t.inputs))
		end
	end
end

-- One snapshot per exported track, in which that track alone feeds the master.
local function save_export_snapshots(session)
	local master = session:master_out()
	local function feed_master(track, on)
		for c = 0, 1 do
			local port, input = track:output():audio(c), master:input():audio(c):name()
			if on then port:connect(input) elseif port:connected_to(input) then port:disconnect(input) end
		end
	end
	for _, t in ipairs(check.tracks) do feed_master(check.route(session, t.name), false) end
	for _, t in ipairs(check.tracks) do
		if t.exported then
			local track = check.route(session, t.name)
			feed_master(track, true)
			if session:save_state(t.name, false, false, false, false, false) ~= 0 then check.fail("saving snapshot " .. t.name .. " failed") end
			feed_master(track, false)
		end
	end
end

local session = load_session(check.session_dir, check.session_name)
if not session then check.fail("Ardour cannot open the session after the import") end
add_plugins(session)
check.settle()
check.save(session)
save_export_snapshots(session)
close_session()
check.finish("BUILT")
