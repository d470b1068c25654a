-- Plays the arpeggiator in a real Ardour session, headless (ardour-lua with the Dummy
-- backend at 48 kHz and 512 frames): one MIDI track with a MIDI source, the plug-in and a
-- logger, all three driven by the transport. Environment: WEXO_FORMAT (vst3 or lv2),
-- WEXO_SESSION (a folder to create the session in). Prints one line per check and ends
-- with "ardour: N failed".

local format = os.getenv ("WEXO_FORMAT")
local folder = os.getenv ("WEXO_SESSION")
local rate, beat = 48000, 24000 -- samples per beat at 120 BPM
local failed = 0

local function check (ok, what)
	print ((ok and "ok     " or "FAILED ") .. format .. ": " .. what)
	if not ok then failed = failed + 1 end
end

local function wait_until (cond, seconds)
	local deadline = ARDOUR.LuaAPI.monotonic_time () + seconds * 1e6
	while not cond () do
		if ARDOUR.LuaAPI.monotonic_time () > deadline then return false end
		ARDOUR.LuaAPI.usleep (5000)
	end
	return true
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (not backend:isnil (), "no Dummy backend")
backend:set_driver ("10x Speed") -- the dummy's clock runs ahead of the wall clock
backend:set_sample_rate (rate)
backend:set_buffer_size (512)
assert (AudioEngine:start (false) == 0, "the engine does not start")

-- ---- the session ----
local arp, source, logger

local function find_processors ()
	local track = Session:route_by_name ("Arp")
	assert (not track:isnil (), "no track")
	arp, source, logger = nil, nil, nil
	local i = 0
	while true do
		local p = track:nth_plugin (i)
		if p:isnil () then break end
		local name = p:display_name ()
		if name == "Wexo Test Source" then source = p
		elseif name == "Wexo Test Logger" then logger = p
		elseif string.find (name, "Halcyra") then arp = p end
		i = i + 1
	end
	assert (arp and source and logger, "the track lacks a processor")
end

local function make_session ()
	assert (create_session (folder, "arp", rate), "no session")
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, ARDOUR.PluginInfo (), nil, nil, 1, "Arp",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	local plugin = format == "lv2"
		and ARDOUR.LuaAPI.new_plugin (Session, "https://wexo.example/plugins/halcyra", ARDOUR.PluginType.LV2, "")
		or ARDOUR.LuaAPI.new_plugin (Session, "Wexo-Halcyra", ARDOUR.PluginType.VST3, "")
	assert (not plugin:isnil (), "Ardour does not find the " .. format .. " plug-in")
	track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "Wexo Test Source"), 0, nil, true)
	track:add_processor_by_index (plugin, 1, nil, true)
	track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "Wexo Test Logger"), 2, nil, true)
	find_processors ()
end

local function set_tempo (bpm)
	local map = Temporal.TempoMap.fetch_writable ()
	map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
	Temporal.TempoMap.update (map)
end

-- ---- one run: the transport from `from` (0 unless given), the source playing `events`, until
-- `done` says so (called with the transport sample); `roll` starts it, if given ----
local function shmem (p) return p:to_insert ():plugin (0):to_luaproc ():shmem ():to_int (0):array () end

local function run (events, from, done, roll)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait_until (function () return not Session:transport_rolling () end, 10)
	Session:request_locate (from, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	wait_until (function () return Session:transport_sample () == from end, 10)

	local s = shmem (source)
	s[1] = 0
	for i, e in ipairs (events) do
		for j = 1, 4 do s[1 + 4 * (i - 1) + j] = e[j] end
	end
	s[1] = #events
	shmem (logger)[1] = 0

	if roll then roll () else Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI) end
	local finished = wait_until (function () return done (Session:transport_sample ()) end, 60)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait_until (function () return not Session:transport_rolling () end, 10)
	assert (finished, "the transport did not reach the end of the run")

	-- Velocity tells the plug-in's note-offs (0) from those Ardour itself sends into it for the
	-- keys still down when the transport stops or relocates (64), which it passes on.
	local log, out = shmem (logger), {}
	for i = 0, log[1] - 1 do
		out[#out + 1] = { at = log[2 + 4 * i], status = log[3 + 4 * i], note = log[4 + 4 * i], velocity = log[5 + 4 * i] }
	end
	return out
end

local function play (events, length, from)
	return run (events, from or 0, function (at) return at >= length end)
end

local function chord (at, notes, on)
	local r = {}
	for _, n in ipairs (notes) do r[#r + 1] = { at, on and 0x90 or 0x80, n, on and 100 or 0 } end
	return r
end
local function join (...)
	local r = {}
	for _, list in ipairs ({ ... }) do for _, e in ipairs (list) do r[#r + 1] = e end end
	return r
end
local function ons (log)
	local r = {}
	for _, e in ipairs (log) do if (e.status & 0xf0) == 0x90 then r[#r + 1] = e end end
	return r
end
local function describe (log)
	local t = {}
	for i, e in ipairs (log) do if i <= 40 then t[#t + 1] = string.format ("%d:%02x:%d", e.at, e.status, e.note) end end
	return table.concat (t, " ")
end
local function contains (list, x) for _, v in ipairs (list) do if v == x then return true end end return false end

local cMajor, fMajor = { 60, 64, 67 }, { 65, 69, 72 }

-- C major struck at beat 4.1 and held, F major from beat 6 to beat 8.
local function chord_change_run (spb)
	return play (join (chord (math.floor (4.1 * spb + 0.5), cMajor, true), chord (6 * spb, cMajor, false),
		chord (6 * spb, fMajor, true), chord (8 * spb, fMajor, false)), 8 * spb + 2048)
end

local function check_grid (log, spb, what)
	local step, first = spb / 4, math.floor (4.25 * spb + 0.5)
	local notes = ons (log)
	local ok = #notes == 15
	for i, e in ipairs (notes) do
		ok = ok and e.at == first + (i - 1) * step
		ok = ok and contains (e.at < 6 * spb and cMajor or fMajor, e.note)
	end
	check (ok, what .. ": 15 note-ons from beat 4.25, " .. step .. " samples apart, the new chord from beat 6 on -- " .. describe (notes))
end

local function offs (log, velocity)
	local r = {}
	for _, e in ipairs (log) do if (e.status & 0xf0) == 0x80 and e.velocity == velocity then r[#r + 1] = e end end
	return r
end

-- The transport stopped and started again between two of Ardour's 1/1920-beat ticks, a chord
-- struck on beat 10 and held for two beats: every step on its sample, none early by the
-- rounding of the start.
local function check_start_between_ticks (from)
	local strike = 10 * beat
	local notes = ons (play (join (chord (strike, cMajor, true), chord (strike + 2 * beat, cMajor, false)), strike + 2 * beat + 2048, from))
	local ok = #notes == 8
	for i, e in ipairs (notes) do ok = ok and e.at == strike + (i - 1) * beat / 4 end
	check (ok, "started at sample " .. from .. ", " .. from * 1920 / beat .. " ticks: 8 note-ons from beat 10, "
		.. beat / 4 .. " samples apart -- " .. describe (notes))
end

-- The session's loop range, two bars from bar 2, played `passes` times and stopped a beat into
-- the next, with a chord struck at its start and held: at each pass the first note-on on the
-- loop's start, all on the grid, and every note ended by the plug-in itself, whatever Ardour
-- sends at the loop's end and at the stop.
local function check_loop (first, last, passes)
	local wraps, previous = 0, first
	local log = run (chord (first, cMajor, true), first, function (at)
		if at < previous then wraps = wraps + 1 end
		previous = at
		return wraps >= passes and at >= first + beat -- a beat into the pass after the last
	end, function () Session:request_play_loop (true, true) end)

	-- Passes part where the transport sample falls back.
	local pass, at, perPass, sounding, ok = 1, first, {}, {}, true
	for _, e in ipairs (log) do
		if e.at < at then pass = pass + 1 end
		at = e.at
		if (e.status & 0xf0) == 0x90 then
			perPass[pass] = perPass[pass] or {}
			table.insert (perPass[pass], e)
			sounding[e.note] = true
		elseif e.velocity == 0 then
			sounding[e.note] = nil
		end
	end
	local steps = (last - first) * 4 // beat
	for p = 1, passes do
		local notes = perPass[p] or {}
		local good = #notes == steps
		for i, e in ipairs (notes) do good = good and e.at == first + (i - 1) * beat / 4 end
		check (good, "loop pass " .. p .. ": " .. steps .. " note-ons from the loop's start at " .. first .. ", "
			.. beat / 4 .. " samples apart -- " .. describe (notes))
	end
	for note in pairs (sounding) do ok = false end
	check (ok and pass > passes, "every note-on ended by the plug-in's own note-off (" .. #offs (log, 0) .. "; "
		.. #offs (log, 64) .. " more from Ardour)")
end

-- The plug-in binaries this process maps: the copy under test only (in this HOME, or the
-- installed bundle run.sh names in WEXO_BINARY_DIR), nothing installed elsewhere.
local function check_binaries ()
	local home, found, inside, f = os.getenv ("WEXO_BINARY_DIR") or os.getenv ("HOME"), {}, true, io.open ("/proc/self/maps", "r")
	if f then
		local seen = {}
		for line in f:lines () do
			local path = line:match ("(/%S+Wexo%-Halcyra%.so)$")
			if path and not seen[path] then
				seen[path] = true
				found[#found + 1] = path
				inside = inside and path:sub (1, #home + 1) == home .. "/"
			end
		end
		f:close ()
	end
	check (#found > 0 and inside, "the binary loaded is the one under " .. home .. ": " .. table.concat (found, ", "))
end

-- ---- the checks ----
make_session ()
check (true, "loaded in Ardour: " .. arp:display_name ())
check_binaries ()

local first = chord_change_run (beat)
check_grid (first, beat, "120 BPM")

set_tempo (90)
check_grid (chord_change_run (32000), 32000, "90 BPM")
set_tempo (120)
check_start_between_ticks (142336)

-- Parameters set, then the session saved, closed, loaded and played again.
local changed = {}
if format == "vst3" then
	local plugin = arp:to_insert ():plugin (0)
	-- Ardour hands VST3 parameters over as 0..1: gate 30 % of 5..100, the second of five
	-- directions, two of 1..4 octaves.
	local targets = { Gate = 25 / 95, Modo = 1 / 4, Ottave = 1 / 3 }
	for i = 0, plugin:parameter_count () - 1 do
		local label = plugin:parameter_label (i)
		if targets[label] then
			ARDOUR.LuaAPI.set_processor_param (arp, i, targets[label])
			local now = ARDOUR.LuaAPI.get_processor_param (arp, i)
			check (math.abs (now - targets[label]) < 1e-6, "set " .. label .. " to " .. targets[label])
			changed[#changed + 1] = { i, label, targets[label] }
		end
	end
	check (#changed == 3, "set Gate, Modo and Ottave")
end
local before = chord_change_run (beat)
if format == "vst3" then
	check (describe (before) ~= describe (first), "the parameters change what plays")
end

-- Ardour's Lua makes range markers but cannot make one the loop range: the saved session is
-- told instead, and loaded again.
local loopFirst, loopLast = 4 * beat, 12 * beat
Session:locations ():add_range (Temporal.timepos_t (loopFirst), Temporal.timepos_t (loopLast))
Session:save_state ("", false, false, false, false, false)
close_session ()
local file = folder .. "/arp.ardour"
local f = assert (io.open (file, "r"))
local xml = f:read ("a")
f:close ()
local looped, count = xml:gsub ('flags="IsRangeMarker"', 'flags="IsAutoLoop"')
assert (count == 1, "the saved session holds " .. count .. " range markers")
f = assert (io.open (file, "w"))
f:write (looped)
f:close ()
assert (load_session (folder, "arp"), "the saved session does not load")
find_processors ()
for _, c in ipairs (changed) do
	local now = ARDOUR.LuaAPI.get_processor_param (arp, c[1])
	check (math.abs (now - c[3]) < 1e-6, "reloaded " .. c[2] .. " = " .. now)
end
local after = chord_change_run (beat)
check (#before > 0 and describe (after) == describe (before), "the reloaded session plays the same -- " .. describe (after))

local loop = Session:locations ():auto_loop_location ()
check (loop ~= nil and loop:start ():samples () == loopFirst and loop:_end ():samples () == loopLast, "the loop range is bar 2 to bar 4")
check_loop (loopFirst, loopLast, 3)
Session:request_play_loop (false, false)

close_session ()
AudioEngine:stop (false)
print ("ardour: " .. failed .. " failed")
