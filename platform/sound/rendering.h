// The sequencer's player of a piece's build-time rendering (platform/sound/piece_rendering.h):
// decoded as it plays, on the audio thread, and resampled when the output's rate is not the
// rendering's. Like the synthesiser's player, a new start leaves the last notes of the pass
// before ringing under it once that pass has passed the piece's end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct Rendering {
  std::string Path;
  int Rate = 0;
  uint64_t EndFrame = 0; // at Rate, from the first frame
};

// The rendering of the piece file `element` names (RenderingName, among the game's files), if
// there is one made from exactly `midi`.
std::optional<Rendering> FindRendering(const std::string& element,
                                       const std::vector<uint8_t>& midi);

// Not thread-safe: the sequencer calls it under its own lock, from the audio thread too.
class RenderedPiece {
public:
  RenderedPiece(Rendering rendering, int outputRate);
  ~RenderedPiece();
  RenderedPiece(const RenderedPiece&) = delete;
  RenderedPiece& operator=(const RenderedPiece&) = delete;

  // A pass from the first frame, from the next block on; false when the file cannot be read.
  bool Start();
  // Goes on with the stopped pass where it stopped (a new one when there is none).
  bool Resume();
  // Silence from the next block; the pass keeps its place for Resume.
  void Stop();
  // Fills `count` interleaved stereo frames at the output's rate; true in the block in which
  // the playing pass passes the piece's end.
  bool Render(int16_t* frames, int count);
  // Whether anything is left to be heard: a pass that plays or a tail that rings.
  bool Sounding() const;

private:
  struct Impl;
  std::unique_ptr<Impl> P;
};

} // namespace plat
