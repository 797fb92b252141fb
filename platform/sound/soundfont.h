// A soundfont cut down to the instruments one piece plays. The synthesiser keeps a description
// of every zone of every preset it loads (about 8 MB for a small General MIDI soundfont), while a
// piece uses three or four of its 190 presets; loaded from the cut-down image instead, the piece
// renders to the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace plat {

// The synthesiser's voices for the game's piece. It never sounds more than 67 at once, the notes
// still ringing when it starts over included, so it renders to the same samples as with 256;
// each voice costs the synthesiser 11 kB whether it sounds or not.
constexpr int PieceVoices = 80;

// A preset of a soundfont: its bank and its program.
using Preset = std::pair<int, int>;

// The presets a standard MIDI file can sound with: for every channel that strikes a note, each
// bank and program it selects, the defaults (program 0, bank 128 on the drum channel) and bank
// 0's program as a fall-back. Nothing for a file whose events cannot be read to their end.
std::optional<std::set<Preset>> PresetsOfPiece(const std::vector<uint8_t>& midi);

// A SoundFont 2 image with only the presets asked for, the instruments and the samples they use
// (each sample followed by its 46 zero points). Nothing for anything else than a plain SoundFont
// 2 file whose lists all agree (compressed or 24-bit samples, broken indices, a cut file).
std::optional<std::vector<uint8_t>> SubsetSoundFont(const uint8_t* sf2, size_t bytes,
                                                    const std::set<Preset>& presets);

} // namespace plat
