// JSON lines of the replay driver.
#include "tools/replay_json.h"

#include <nlohmann/json.hpp>

using plat::Json;

Json ComputerTraceJson(const computer::DecisionNote& note) {
  Json line{{"roll", note.Roll}, {"dice", note.Dice}, {"open", note.Open}};
  // Only one of the two keys is added, and its presence tells the decisions apart; any action but
  // Score is written as returned.
  if (note.Action == computer::ComputerDecision::Score)
    line["scored"] = Json{{"category", note.Category}, {"value", note.Value}};
  else
    line["returned"] = note.Returned;
  return Json{{"computer", line}};
}
