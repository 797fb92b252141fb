// The page loads no synthesiser: the sequencer hands its piece to the backend, which plays the
// build's rendering through Web Audio (the rendering's own stand-in is
// platform/sound/absent/no_rendering.cpp).
#include "platform/sound/synth_library.h"

namespace plat {

const SynthLibrary* Synth() { return nullptr; }

} // namespace plat
