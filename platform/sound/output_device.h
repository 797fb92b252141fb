// Where the mixed frames go: the sound server or the sound card, or, for tests and measurements,
// nowhere or a file at a chosen pace. Each takes interleaved signed 16-bit stereo frames and
// holds its caller until there is room for the next block, so the caller's thread is paced by it.
//
// DICEMERE_AUDIO_OUTPUT chooses (unset or empty: the system's):
//   null        the frames are dropped, at the pace a device would take them
//   file:PATH   the frames go to PATH (emptied at the program's first opening, then appended
//               to), at that pace
//   alsa:PCM    ALSA's PCM of that name (e.g. "alsa:null", or a plugin with its arguments)
// DICEMERE_AUDIO_BLOCK_MS sets the pace of null and file: the milliseconds each block takes
// (0: as fast as they come); by default, the time the block plays for.
#pragma once

#include <cstdint>
#include <memory>

namespace plat::audio {

class OutputDevice {
public:
  virtual ~OutputDevice() = default;
  // Takes `count` frames; returns once the device has room for as many again. False when the
  // device is gone (the frames are lost).
  virtual bool Write(const int16_t* frames, int count) = 0;
  int Rate() const { return TheRate; }

protected:
  int TheRate = 0;
};

// Opens the output for blocks of `blockFrames` frames at `rate` frames a second, or, when
// `exactRate` is false, at the rate nearest to it that the device prefers. Nothing when there is
// no device. On the system: a PulseAudio-protocol server when its socket is there (PipeWire's
// speaks it too), else ALSA's default device, which may itself lead to a sound server.
std::unique_ptr<OutputDevice> OpenOutputDevice(int rate, bool exactRate, int blockFrames);

// A device that drops what it is given at the pace `rate` plays it: what stands in for a
// device that went away while the output was open, so that the music's clock still runs.
std::unique_ptr<OutputDevice> PacedNullDevice(int rate, int blockFrames);

} // namespace plat::audio
