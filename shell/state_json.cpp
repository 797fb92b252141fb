// The game's state as plain data: what dm-replay's dump line prints and the web page reads to
// say what an action changed.
#include "shell/state_json.h"

#include "core/yacht_window.h"

#include <nlohmann/json.hpp>

#include <cstring>

using plat::Json;

namespace {
// Reads at most NameSize bytes, so a name that fills its field without an end zero is not read
// beyond it. The field passed in must therefore be at least NameSize bytes long.
Json Name(const char* field) {
  return plat::JsonText(std::string(field, strnlen(field, NameSize)));
}
} // namespace

Json StateJson(const TYachtWindow& w) {
  Json s{{"GameMode", w.GameMode},
         {"CurrentPlayer", w.CurrentPlayer},
         {"GameInProgress", w.GameInProgress},
         {"GameSetUp", w.GameSetUp},
         {"HandOverPending", w.HandOverPending},
         {"RollCount", w.RollCount},
         {"PreviousRollCount", w.PreviousRollCount},
         {"CupCount", w.CupCount},
         {"MayScore", w.MayScore},
         {"LastCategory", w.LastCategory},
         {"ComputerTurnInProgress", w.ComputerTurnInProgress},
         {"SoundOn", w.SoundOn},
         {"MusicOn", w.MusicOn}};
  // Fill each array before the next key goes into s: in an ordered nlohmann object a new key can
  // move the values already there, and a reference kept across it would dangle.
  Json& names = s["PlayerNames"] = Json::array();
  for (int seat = 0; seat < NumSeats; ++seat) names.push_back(Name(w.PlayerNames[seat]));
  Json& entry = s["NameEntry"] = Json::array();
  for (int seat = 0; seat < 4; ++seat) entry.push_back(Name(w.NameEntry[seat]));
  Json& sheets = s["ScoreSheets"] = Json::array();
  for (int seat = 0; seat < NumSeats; ++seat) {
    const ScoreSheet& sheet = w.ScoreSheets[seat];
    Json scores = Json::array();
    // Categories count from 1 and the array from 0, so category 1 is written at index 0 and
    // Scores[0] is left out.
    for (int c = 1; c <= NumCategories; ++c) scores.push_back(sheet.Scores[c]);
    sheets.push_back(Json{{"Scores", scores}, {"Total", sheet.Total}});
  }
  Json& previous = s["PreviousTotals"] = Json::array();
  for (int seat = 0; seat < NumSeats; ++seat) previous.push_back(w.PreviousTotals[seat]);
  Json& dice = s["Dice"] = Json::array();
  // Dice count from 1 too: die 3 is entry 2, with its ToRoll mark joined to it from the window's
  // separate array.
  for (int i = 1; i <= NumDice; ++i) {
    const Die& d = w.Dice[i];
    dice.push_back(
        Json{{"Face", d.Face}, {"Place", d.Place}, {"InCup", d.InCup}, {"ToRoll", w.ToRoll[i]}});
  }
  Json& occupied = s["Occupied"] = Json::array();
  for (int p = 1; p <= NumPlaces; ++p) occupied.push_back(w.TablePlaces[p].Occupied);
  return Json{{"state", s}};
}
