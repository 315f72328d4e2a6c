-- Creates the Ardour check's session: its tracks as Ardour's GUI creates them
-- (strict I/O), none of them playing into the master bus yet.
-- The test signals are imported afterwards, into the closed session.

dofile(os.getenv("BRIMEL_ARDOUR_SCRIPTS") .. "/ArdourCommon.lua")
dofile(os.getenv("BRIMEL_ARDOUR_SCRIPTS") .. "/Tracks.lua")

local function create_tracks()
	local session = create_session(check.session_dir, check.session_name, 48000)
	if not session then check.fail("Ardour cannot create a session") end
	for _, t in ipairs(check.tracks) do
		local list = session:new_audio_track(t.inputs, 2, nil, 1, t.name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
		local track = list:front()
		if track:name() ~= t.name then check.fail("track '" .. t.name .. "' was named '" .. track:name() .. "'") end
		track:set_strict_io(true)
		track:output():disconnect_all(nil)
	end
	check.save(session)
	close_session()
end

create_tracks()
check.finish("CREATED")
