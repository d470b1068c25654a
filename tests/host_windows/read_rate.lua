-- Prints the rate that the saved session holds for the plug-in, as "rate N" with N the index
-- of "1/4", "1/8", …. VST3: the parameter as Ardour restores it (0..1, six rates 1/5 apart).
-- LV2: JUCE keeps the plug-in's state blob in the session's newest plug-in state file, in
-- its own base64; the blob is the state's XML. Environment: WEXO_FORMAT, WEXO_SESSION.
local folder = os.getenv ("WEXO_SESSION")
if os.getenv ("WEXO_FORMAT") == "vst3" then
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	backend:set_sample_rate (48000)
	assert (AudioEngine:start (false) == 0, "the engine does not start")
	assert (load_session (folder, "arp"), "the session does not load")
	local arp = Session:route_by_name ("Arp"):nth_plugin (0)
	local plugin = arp:to_insert ():plugin (0)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == "Rate" then
			print ("rate " .. math.floor (ARDOUR.LuaAPI.get_processor_param (arp, i) * 5 + 0.5))
		end
	end
	close_session ()
	return
end

-- The state file of the highest number: Ardour writes a new one whenever the state changed.
local newest, number = nil, -1
local list = io.popen ("find '" .. folder .. "/plugins' -name state.ttl")
for path in list:lines () do
	local n = tonumber (path:match ("/state(%d+)/state.ttl$"))
	if n and n > number then newest, number = path, n end
end
list:close ()
assert (newest, "no plug-in state in the session")
local file = io.open (newest)
local text = file:read ("a")
file:close ()
local size, encoded = text:match ('StateString> "(%d+)%.([^"]*)"')
assert (size, "no state string in " .. newest)

-- JUCE's MemoryBlock::toBase64Encoding: six bits a character, lowest bits first.
local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
local bytes, acc, bits = {}, 0, 0
for c in encoded:gmatch (".") do
	acc = acc | ((alphabet:find (c, 1, true) - 1) << bits)
	bits = bits + 6
	while bits >= 8 do
		bytes[#bytes + 1] = string.char (acc & 0xff)
		acc, bits = acc >> 8, bits - 8
	end
end
local blob = table.concat (bytes):sub (1, tonumber (size))
local rate = blob:match ('id="rate" value="([%d%.]+)"')
print ("rate " .. (rate and math.floor (tonumber (rate) + 0.5) or "missing"))
