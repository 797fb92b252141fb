// A piece of music rendered ahead of time: the build renders the game's piece with the same
// synthesiser and settings the sequencer plays it with, into Ogg Vorbis, so that playing it needs
// a decoder instead of the synthesiser, its soundfont and the forty libraries they bring.
//
// The rendering carries, in its Vorbis comments, what it was made from and where the piece ends:
//   DICEMERE_PIECE_BYTES=N      the length of the MIDI file
//   DICEMERE_PIECE_FNV1A=HEX    its 64-bit FNV-1a hash, sixteen hex digits
//   DICEMERE_PIECE_END=FRAMES   the frame (at the rendering's rate) in whose block of the
//                               synthesiser the player's clock passes the piece's last tick
// The samples go on after that frame until the last notes and the reverb have died away.
#pragma once

#include "platform/files/fnv1a.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// The synthesiser's settings for music, shared by the sequencer and the build's rendering.
constexpr double MusicGain = 0.6;
// The rate the build renders at: the output's usual rate, asked for by the audio output.
constexpr int RenderingRate = 44100;
// The synthesiser's block: the player's clock advances once a block.
constexpr int SynthBlockFrames = 64;

inline uint64_t PieceHash(const uint8_t* bytes, size_t size) { return Fnv1a(bytes, size); }

inline std::string PieceHashText(uint64_t hash) {
  static const char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<size_t>(i)] = digits[hash & 15];
  return text;
}

// The rendering's file name for a piece's: the same name with ".ogg" for its extension.
inline std::string RenderingName(const std::string& piece) {
  size_t slash = piece.find_last_of("/\\:");
  std::string name = slash == std::string::npos ? piece : piece.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name + ".ogg";
}

} // namespace plat
