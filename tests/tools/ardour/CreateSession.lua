-- Creates the Ardour check's session: its tracks as Ardour's GUI creates them
-- (strict I/O) and a master bus with a pair of channels for each exported track.
-- The test signals are imported afterwards, into the closed session.

dofile(os.getenv("BRIMEL_ARDOUR_SCRIPTS") .. "/ArdourCommon.lua")
dofile(os.getenv("BRIMEL_ARDOUR_SCRIPTS") .. "/Tracks.lua")

local function create_tracks()
	local session = create_session(check.session_dir, check.session_name, 48000)
	if not session then check.fail("Ardour cannot create a session") end
	local master = session:master_out()
	for _ = master:n_inputs():n_audio() + 1, check.master_channels do
		master:input():add_port("", nil, ARDOUR.DataType("audio"))
		master:output():add_port("", nil, ARDOUR.DataType("audio"))
	end
	if master:n_inputs():n_audio() ~= check.master_channels or master:n_outputs():n_audio() ~= check.master_channels then
		check.fail("the master bus did not get " .. check.master_channels .. " channels")
	end

	-- With more than two channels Ardour would give the master a surround
	-- panner; the check wants each channel passed through as it is.
	master:panner_shell():set_bypassed(true)

	for _, t in ipairs(check.tracks) do
		local list = session:new_audio_track(t[2], 2, nil, 1, t[1], ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
		local track = list:front()
		if track:name() ~= t[1] then check.fail("track '" .. t[1] .. "' was named '" .. track:name() .. "'") end
		track:set_strict_io(true)
		for c = 0, 1 do
			local port = track:output():audio(c)
			port:disconnect_all()
			if t[4] then port:connect(master:input():audio(t[4] + c):name()) end
		end
	end
	check.save(session)
	close_session()
end

create_tracks()
check.finish("CREATED")
