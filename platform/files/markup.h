// Text put into the XML of menu files and the HTML of help pages.
#pragma once

#include <string>

namespace plat {

// The text with the characters markup gives a meaning to written as entities. Attribute values
// in single quotes need the apostrophe too (XML's &apos;); HTML text written here never puts a
// value in single quotes, so it leaves the apostrophe as it is.
enum class Apostrophe { Keep, Escape };

inline std::string EscapeMarkup(const std::string& s, Apostrophe apostrophe) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'':
      if (apostrophe == Apostrophe::Escape) {
        out += "&apos;";
        break;
      }
      [[fallthrough]];
    default: out += c;
    }
  }
  return out;
}

} // namespace plat
