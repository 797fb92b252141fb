// Windows-1252 to UTF-8 and back.
#include "platform/win/codepage.h"

#include <cstdint>

namespace plat {
namespace {

// 0x80 to 0x9F; the rest of the code page is the first 256 code points.
constexpr char32_t High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough, as the code page's highest character is U+2122. The euro sign, U+20AC,
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

char32_t AnsiToUnicode(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : byte;
}

std::optional<unsigned char> UnicodeToAnsi(char32_t c) {
  // U+0080 to U+009F must go through the table: U+0081 is found there and gives 0x81, while U+0080
  // is not and gives nothing.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned k = 0; k < 32; ++k)
    if (High[k] == c) return static_cast<unsigned char>(0x80 + k);
  return std::nullopt;
}

std::string AnsiToUtf8(std::string_view text) {
  std::string out;
  // Only a lower bound, since a byte from 0x80 up grows to two or three.
  out.reserve(text.size());
  for (char b : text) AppendUtf8(out, AnsiToUnicode(static_cast<unsigned char>(b)));
  return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte fixes the length. 0 marks bytes that cannot start a character: continuation
    // bytes, 0xC0 and 0xC1 (overlong forms only) and anything above 0xF4.
    std::size_t len = c < 0x80                 ? 1
                      : c >= 0xC2 && c <= 0xDF ? 2
                      : c >= 0xE0 && c <= 0xEF ? 3
                      : c >= 0xF0 && c <= 0xF4 ? 4
                                               : 0;
    if (len == 0 || i + len > s.size()) return std::nullopt;
    // Keeps the lead byte's payload: the mask is 0x1F for two bytes, 0x0F for three. E2 82 AC
    // starts with 2, grows to 0x82, then to 0x20AC, and ends as byte 0x80.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms and surrogates are no UTF-8; nothing past U+FFFF is in the code page.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || len == 4)
      return std::nullopt;
    auto byte = UnicodeToAnsi(cp);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    i += len;
  }
  return out;
}

} // namespace plat
