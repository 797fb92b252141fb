// JSON lines of the replay driver.
#include "tools/replay_json.h"

#include <nlohmann/json.hpp>

using plat::Json;

Json ComputerTraceJson(const computer::DecisionNote& note) {
  Json line{{"roll", note.Roll}, {"dice", note.Dice}, {"open", note.Open}};
  if (note.Action == computer::ComputerDecision::Score)
    line["scored"] = Json{{"category", note.Category}, {"value", note.Value}};
  else
    line["returned"] = note.Returned;
  return Json{{"computer", line}};
}

namespace {
Json ActionJson(const coach::Action& a) {
  if (a.What == coach::Action::Keep) return Json{{"keep", a.KeptDice()}};
  return Json{{"score", a.Category}};
}
} // namespace

Json CoachJson(const coach::Judged& j) {
  const coach::Position& p = j.At.Where;
  Json line{{"seat", j.At.Seat},
            {"turn", j.At.Turn},
            {"roll", p.Roll},
            {"faces", p.Dice},
            {"open", coach::Rows(p.Open)},
            {"chosen", ActionJson(j.Chosen)},
            {"best", ActionJson(j.Best)},
            {"value_chosen", j.ValueChosen},
            {"value_best", j.ValueBest}};
  return Json{{"coach", line}};
}
