// Names that DOS and the font lookup compare without regard to case.
#pragma once

#include <string>

namespace plat {

// The name with A to Z made a to z; other bytes (Latin-1 letters included) stay as they are.
inline std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

} // namespace plat
