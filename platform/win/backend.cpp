// The installed backend.
#include "platform/backend.h"
#include "platform/gdi/gdi_internal.h"

#include <mutex>
#include <stdexcept>

namespace plat {
namespace {
std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}
// Held while another thread reaches the backend and while it is replaced, so that a wake from
// the audio thread never meets a backend half gone.
std::mutex& Swapping() {
  static std::mutex lock;
  return lock;
}
} // namespace

Backend& TheBackend() {
  // The host may present or copy pixels: the drawing layer's held-back work is done first.
  // Only the program's thread draws, so only it comes here; other threads use the two calls
  // below, which leave the drawing alone.
  FinishDrawing();
  if (!Installed()) throw std::logic_error("no platform backend installed");
  return *Installed();
}
void SetBackend(std::unique_ptr<Backend> backend) {
  {
    std::lock_guard<std::mutex> lock(Swapping());
    Installed().swap(backend);
  }
  // The old one goes with the lock released: tearing a host down may wait for its threads.
}
bool HasBackend() { return Installed() != nullptr; }

void WakeBackend() {
  std::lock_guard<std::mutex> lock(Swapping());
  if (Installed()) Installed()->Wake();
}
bool BackendHasAudioOutput() {
  std::lock_guard<std::mutex> lock(Swapping());
  return Installed() && Installed()->HasAudioOutput();
}

} // namespace plat
