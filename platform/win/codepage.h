// The programs' 8-bit text and the host's UTF-8. Every path, name and typed text that crosses
// between the programs and the host goes through these, so that one byte always means the same
// character. The code page is Windows-1252, the one a Western Windows 3.1 machine used: ASCII,
// then typographic punctuation, the euro sign and a few letters at 0x80 to 0x9F, and Latin-1 from
// 0xA0 up. Its five unassigned bytes stand for the control characters of the same number, as
// Windows maps them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The character a byte of the code page stands for.
char32_t AnsiToUnicode(unsigned char byte);
// The byte of a character, or nothing when the code page lacks it.
std::optional<unsigned char> UnicodeToAnsi(char32_t character);

// 8-bit text as UTF-8: every byte has its character, so this never fails.
std::string AnsiToUtf8(std::string_view text);
// UTF-8 as 8-bit text; nothing when the text is not UTF-8 or holds a character the code page
// lacks.
std::optional<std::string> Utf8ToAnsi(std::string_view text);

} // namespace plat
