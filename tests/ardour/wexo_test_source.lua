ardour {
	["type"]    = "dsp",
	name        = "Wexo Test Source",
	category    = "Utility",
	license     = "MIT",
	author      = "Wexo",
	description = [[Plays the MIDI events that the test session writes into its shared memory, at their transport samples, while the transport rolls; drops its own input.]]
}

-- Shared memory: [1] the number of events, then four ints per event: transport sample,
-- status, data 1, data 2.
local capacity = 256

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + 4 * capacity)
	self:shmem ():clear ()
end

function dsp_run (_, _, n_samples)
	if not Session:transport_rolling () then return end
	local start = Session:transport_sample ()
	local events = self:shmem ():to_int (0):array ()
	local out = 1
	for i = 0, math.min (events[1], capacity) - 1 do
		local at = events[2 + 4 * i]
		if at >= start and at < start + n_samples then
			midiout[out] = { time = at - start + 1, data = { events[3 + 4 * i], events[4 + 4 * i], events[5 + 4 * i] } }
			out = out + 1
		end
	end
end
