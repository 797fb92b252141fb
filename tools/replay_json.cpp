// JSON lines of the replay driver.
#include "tools/replay_json.h"

namespace {

template <typename Range>
std::string List(const Range& values) {
  std::string s = "[";
  for (auto v : values) {
    if (s.size() > 1) s += ',';
    s += std::to_string(v);
  }
  return s + "]";
}

} // namespace

std::string ComputerTraceJson(const computer::DecisionNote& note) {
  std::string line = "{\"computer\":{\"roll\":" + std::to_string(note.Roll) +
                     ",\"dice\":" + List(note.Dice) + ",\"open\":" + List(note.Open) + ",";
  if (note.Action == computer::ComputerDecision::Score)
    line += "\"scored\":{\"category\":" + std::to_string(note.Category) +
            ",\"value\":" + std::to_string(note.Value) + "}";
  else
    line += "\"returned\":" + List(note.Returned);
  return line + "}}";
}
