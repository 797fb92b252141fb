// A rendering that is never found, for the programs that never decode one: dm-replay, which
// plays no sound at all, and the page, whose backend plays the build's rendering itself. The
// sequencer looks for a rendering only when sound is wanted; should one of these be reached, it
// answers as a piece without a rendering would.
#include "platform/sound/rendering.h"

#include <algorithm>

namespace plat {

std::optional<Rendering> FindRendering(const std::string&, const std::vector<uint8_t>&) {
  return std::nullopt;
}

struct RenderedPiece::Impl {};
RenderedPiece::RenderedPiece(Rendering, int) {}
RenderedPiece::~RenderedPiece() = default;
bool RenderedPiece::Start() { return false; }
bool RenderedPiece::Resume() { return false; }
void RenderedPiece::Stop() {}
bool RenderedPiece::Sounding() const { return false; }
bool RenderedPiece::Render(int16_t* frames, int count) {
  std::fill(frames, frames + 2 * count, int16_t{0});
  return false;
}

} // namespace plat
