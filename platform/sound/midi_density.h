// A bound on how much a MIDI file can ask of the synthesiser at once, so that a hostile piece
// cannot hold the audio thread (and every MCI call waiting for its lock) for seconds.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// At most this many notes start, and this many other events (controllers, programs, pitch
// bends, system exclusive messages) happen, in each 10 ms of a piece: the synthesiser's
// player hands it everything that falls due in one block of output at once, and no piece that
// is music comes near (a chord of all 128 keys on every channel is 2048 notes, once).
constexpr int MaxNotesPerSlice = 128;
constexpr int MaxOtherEventsPerSlice = 128;
constexpr int64_t SliceMicroseconds = 10000;

// The piece itself when it keeps within those bounds (or cannot be read as a standard MIDI
// file, which the player then refuses as before); else a copy without the notes and events
// past them, and without the note-offs of the notes left out, with every other event at its
// time.
std::vector<uint8_t> BoundMidiDensity(const std::vector<uint8_t>& midi);

} // namespace plat
