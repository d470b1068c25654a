-- Makes the session that the window test opens in Ardour's full window: one MIDI track with
-- the plug-in. Environment: WEXO_FORMAT (vst3 or lv2), WEXO_SESSION (the folder to make).
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (not backend:isnil (), "no Dummy backend")
backend:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the engine does not start")
assert (create_session (os.getenv ("WEXO_SESSION"), "arp", 48000), "no session")
local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, ARDOUR.PluginInfo (), nil, nil, 1, "Arp",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local plugin = os.getenv ("WEXO_FORMAT") == "lv2"
	and ARDOUR.LuaAPI.new_plugin (Session, "https://wexo.example/plugins/halcyra", ARDOUR.PluginType.LV2, "")
	or ARDOUR.LuaAPI.new_plugin (Session, "Wexo-Halcyra", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "Ardour does not find the plug-in")
tracks:front ():add_processor_by_index (plugin, 0, nil, true)
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
