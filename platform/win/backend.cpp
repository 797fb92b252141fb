// The installed backend.
#include "platform/backend.h"
#include "platform/gdi/gdi_internal.h"

#include <stdexcept>

namespace plat {
namespace {
std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}
} // namespace

Backend& TheBackend() {
  // The host may present or copy pixels: the drawing layer's held-back work is done first.
  FinishDrawing();
  if (!Installed()) throw std::logic_error("no platform backend installed");
  return *Installed();
}
void SetBackend(std::unique_ptr<Backend> backend) { Installed() = std::move(backend); }
bool HasBackend() { return Installed() != nullptr; }

} // namespace plat
