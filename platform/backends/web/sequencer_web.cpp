// The page neither loads a synthesiser nor decodes renderings itself: the sequencer hands its
// piece to the backend, which plays the build's rendering through Web Audio.
#include "platform/sound/rendering.h"
#include "platform/sound/synth_library.h"

namespace plat {

const SynthLibrary* Synth() { return nullptr; }

std::optional<Rendering> FindRendering(const std::string&, const std::vector<uint8_t>&) {
  return std::nullopt;
}

struct RenderedPiece::Impl {};
RenderedPiece::RenderedPiece(Rendering, int) {}
RenderedPiece::~RenderedPiece() = default;
bool RenderedPiece::Start() { return false; }
bool RenderedPiece::Resume() { return false; }
void RenderedPiece::Stop() {}
bool RenderedPiece::Render(int16_t*, int) { return false; }

} // namespace plat
