// The installed backend and the recorder of observable effects.
#include "platform/backend.h"

#include <cstdio>
#include <stdexcept>

namespace plat {
namespace {
std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}
std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
} // namespace

Backend& TheBackend() {
  if (!Installed()) throw std::logic_error("no platform backend installed");
  return *Installed();
}
void SetBackend(std::unique_ptr<Backend> backend) { Installed() = std::move(backend); }
bool HasBackend() { return Installed() != nullptr; }

void Record(const std::string& jsonObject) {
  if (Sink()) Sink()(jsonObject);
}
void SetRecorder(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (c < 0x20 || c >= 0x7F) {
        // Names and texts are Latin-1 bytes: write each as its code point.
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  return out + "\"";
}

} // namespace plat
