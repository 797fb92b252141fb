// Observable effects, one JSON object per line: the headless backend prints them for the replay
// driver, the desktop discards them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace plat {

// Objects keep their members in the order they were added: a record's bytes are its contract.
using Json = nlohmann::ordered_json;

void Record(const Json& effect);
void Record(const std::string& line); // a line already written as JSON
inline void Record(const char* line) { Record(std::string(line)); }
void SetRecorder(std::function<void(const std::string&)> sink);

// Texts of the programs are Latin-1 bytes; this is the JSON string of one (every byte its own
// code point).
Json JsonText(const std::string& latin1);
// One line of JSON: no spaces, every character outside printable ASCII written as \uXXXX.
std::string DumpJson(const Json& value);
// DumpJson(JsonText(text)): a text as a quoted JSON string.
std::string JsonString(const std::string& text);

} // namespace plat
