// The score reports of the main window: the result at the end of a game, the top-ten list and
// the players' current score sheets, each a plain text in a message box.
#include "records/topten.h"
#include "core/yacht_window.h"

#include <string>

void TYachtWindow::ComputeStandings() {
  int16_t totals[NumSeats];
  for (int seat = 0; seat < NumSeats; ++seat) totals[seat] = ScoreSheets[seat].Total;
  records::Place places[5];
  records::ComputeStandings(totals, places);
  for (int c = 0; c < 5; ++c) FinalPlace[c] = {places[c].Seat, places[c].Score};
}

void TYachtWindow::ShowGameOver() {
  int16_t totals[NumSeats];
  for (int seat = 0; seat < NumSeats; ++seat) totals[seat] = ScoreSheets[seat].Total;
  if (GameMode == 3 || GameMode == 4) ComputeStandings();
  std::string text = records::GameOverText(GameMode, totals, NameEntry);
  MessageBox(GetHandle(), text.c_str(), "Game Over", MB_OK);
  ShowTopTen(true);
}

void TYachtWindow::ShowTopTen(bool update) {
  if (update) {
    UpdateTopTen();
    SaveTopScores();
  }
  // Each name is measured in the window's default font, with the game's palette realised as in
  // every context the game draws into.
  auto width = [this](const std::string& name) {
    HDC dc = GetDC(GetHandle());
    HPALETTE previous = GamePalette ? SelectPalette(dc, GamePalette, FALSE) : nullptr;
    if (GamePalette) RealizePalette(dc);
    SIZE size{};
    GetTextExtentPoint(dc, name.c_str(), static_cast<int>(name.size()), &size);
    if (GamePalette) SelectPalette(dc, previous, FALSE);
    ReleaseDC(GetHandle(), dc);
    return size.cx;
  };
  std::string text = records::TopTenText(TopScoreTable, width);
  MessageBox(GetHandle(), text.c_str(), "High Scorers", MB_OK);
}

void TYachtWindow::CmTopTenScores() { ShowTopTen(false); }

void TYachtWindow::ShowCurrentTotals() {
  if (!GameInProgress) return;
  records::SetName(ReportNames[0], "Computer");
  for (int seat = 1; seat <= 4; ++seat) records::SetName(ReportNames[seat], NameEntry[seat - 1]);
  for (int seat : records::CurrentTotalsSeats(GameMode)) {
    std::string text = records::CurrentTotalsText(ReportNames[seat], ScoreSheets[seat]);
    MessageBox(GetHandle(), text.c_str(), "Current Totals", MB_OK);
  }
}
