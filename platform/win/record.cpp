// The recorder of observable effects and the one way their JSON is written.
#include "platform/win/record.h"

#include <nlohmann/json.hpp>

namespace plat {

namespace {
std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
} // namespace

void Record(const std::string& line) {
  if (Sink()) Sink()(line);
}
void Record(const Json& effect) {
  if (Sink()) Sink()(DumpJson(effect));
}
void SetRecorder(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

Json JsonText(const std::string& latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return Json(std::move(utf8));
}

std::string DumpJson(const Json& value) {
  // Strings are valid UTF-8 when they come through JsonText; a stray byte from elsewhere becomes
  // U+FFFD instead of throwing in the middle of a record.
  std::string dumped = value.dump(-1, ' ', true, Json::error_handler_t::replace);
  // The records have always written backspace and form feed as \u0008 and \u000c like every
  // other control character; the library's short forms \b and \f would change their bytes.
  std::string out;
  out.reserve(dumped.size());
  for (size_t i = 0; i < dumped.size(); ++i) {
    if (dumped[i] != '\\' || i + 1 == dumped.size()) {
      out += dumped[i];
      continue;
    }
    char e = dumped[++i];
    if (e == 'b')
      out += "\\u0008";
    else if (e == 'f')
      out += "\\u000c";
    else
      (out += '\\') += e;
  }
  return out;
}

std::string JsonString(const std::string& text) { return DumpJson(JsonText(text)); }

} // namespace plat
