// The coach's lines of dm-replay's record: each decision judged, as JSON.
#include "tools/coach_json.h"

#include <nlohmann/json.hpp>

using plat::Json;

namespace {
// Whatever is not Keep is written as a score, so a new kind of action needs its own branch here.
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
  // The doubled braces matter: a list of one pair led by a string becomes an object, while single
  // braces would give an array.
  return Json{{"coach", line}};
}
