ardour {
	["type"]    = "dsp",
	name        = "Wexo Test Logger",
	category    = "Utility",
	license     = "MIT",
	author      = "Wexo",
	description = [[Records the note-ons and note-offs that reach it, at their transport samples, with their velocities, into its shared memory; passes everything on.]]
}

-- Shared memory: [1] the number of events, then four ints per event: transport sample,
-- status, note, velocity (a note-on of velocity 0 is logged as a note-off of velocity 0).
local capacity = 1024

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + 4 * capacity)
	self:shmem ():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)
	local ib = in_map:get (ARDOUR.DataType ("midi"), 0)
	if ib == ARDOUR.ChanMapping.Invalid then return end

	local start = Session:transport_sample ()
	local log = self:shmem ():to_int (0):array ()
	local n = log[1]
	for _, e in pairs (bufs:get_midi (ib):table ()) do
		local d = e:buffer ():array ()
		local kind = d[1] & 0xf0
		if e:size () == 3 and (kind == 0x80 or kind == 0x90) and n < capacity then
			log[2 + 4 * n] = start + e:time ()
			log[3 + 4 * n] = (kind == 0x90 and d[3] == 0) and (0x80 | (d[1] & 0x0f)) or d[1]
			log[4 + 4 * n] = d[2]
			log[5 + 4 * n] = d[3]
			n = n + 1
		end
	end
	log[1] = n
end
