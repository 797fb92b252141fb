#include "platform/sound/synth_library.h"

#include <dlfcn.h>

namespace plat {
namespace {

// The library's name with the major version of its interface: the one its header describes.
constexpr char LibraryName[] = "libfluidsynth.so.3";

const SynthLibrary* Load() {
  void* handle = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  static SynthLibrary library;
  bool complete = true;
#define DM_SYNTH_LOOKUP(name)                                                                      \
  library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name));                 \
  complete = complete && library.name;
  DM_SYNTH_FUNCTIONS(DM_SYNTH_LOOKUP)
#undef DM_SYNTH_LOOKUP
  // Never closed: the audio thread may render with it until the program ends.
  return complete ? &library : nullptr;
}

} // namespace

const SynthLibrary* Synth() {
  static const SynthLibrary* const library = Load();
  return library;
}

} // namespace plat
