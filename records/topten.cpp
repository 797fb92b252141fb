// The top-ten table's file image, its update rule and the report texts.
#include "records/topten.h"

#include "platform/files/byte_order.h"

#include <cstring>

namespace records {

// Turns the score table into file bytes and back, enters new totals into it, and builds the report
// texts. A table is cleared first, then overlaid by ParseTopScores, changed through EnterTopTen
// and written out by SerialiseTopScores. No state is kept here: callers pass in the table, totals
// and names. Names are stored through SetName and read through NameText, which keeps both inside
// the fixed field.
std::string NameText(const char* field) { return std::string(field, strnlen(field, NameSize - 1)); }

// The field is cleared before the copy, so name must not point into it. A ten-letter name keeps
// its first eight letters and a zero.
void SetName(char* field, const char* name) {
  size_t length = strnlen(name, NameSize - 1);
  std::memset(field, 0, NameSize);
  std::memcpy(field, name, length);
}

void ClearTopScores(TopScoreRecord table[TopScoreRecords]) {
  for (int i = 0; i < TopScoreRecords; ++i) {
    std::memset(table[i].Name, 0, NameSize);
    table[i].Score = 0;
  }
  // Comes after the loop, which clears record 0 as well.
  SetName(table[0].Name, TopScoreTag);
}

void ParseTopScores(const uint8_t* bytes, size_t count, TopScoreRecord table[TopScoreRecords]) {
  // Only whole records count, as reading the file record by record gives them.
  size_t records = count / TopScoreRecordBytes;
  // A file longer than the table is cut here. A short one of 25 bytes gives two records, and its
  // last three bytes are ignored.
  if (records > TopScoreRecords) records = TopScoreRecords;
  for (size_t i = 0; i < records; ++i) {
    const uint8_t* r = bytes + i * TopScoreRecordBytes;
    std::memcpy(table[i].Name, r, NameSize);
    // The score follows the nine name bytes directly, at an odd offset, so it is put together from
    // bytes. The cast restores the sign: 0xFFFF reads as -1.
    table[i].Score = static_cast<int16_t>(plat::Le16(r + 9));
  }
  // A file written elsewhere may fill a name field to its end; the game reads names as
  // zero-terminated text, so each field keeps its zero inside its own nine bytes.
  for (int i = 0; i < TopScoreRecords; ++i) table[i].Name[NameSize - 1] = 0;
}

// Places each field by its offset instead of copying the structs, so padding and the machine's
// byte order never reach the file.
TopScoreImage SerialiseTopScores(const TopScoreRecord table[TopScoreRecords]) {
  TopScoreImage image{};
  for (int i = 0; i < TopScoreRecords; ++i) {
    uint8_t* r = image.data() + i * TopScoreRecordBytes;
    std::memcpy(r, table[i].Name, NameSize);
    plat::SetLe16(r + 9, static_cast<uint16_t>(table[i].Score));
  }
  return image;
}

// Relies on entries 1 to 10 being in descending order. With 300, 250, 250, 200 at the top, a total
// of 250 passes three entries and takes entry 4. A total that only equals entry 10 is turned away.
int EnterTopTen(TopScoreRecord table[TopScoreRecords], const char* name, int16_t total) {
  if (total <= table[10].Score) return 0;
  int n = 1;
  while (table[n].Score >= total) // ends at 10 at the latest, whose score is below the total
    ++n;
  // Runs from the bottom up, so each entry is copied before it is overwritten; for n = 10 nothing
  // moves.
  for (int i = 9; i >= n; --i) table[i + 1] = table[i];
  SetName(table[n].Name, name);
  table[n].Score = total;
  return n;
}

void UpdateTopTenTable(TopScoreRecord table[TopScoreRecords], const int16_t totals[NumSeats],
                       const char names[NumSeats][NameSize]) {
  // A total of 0 stays out even of an empty table, since it does not beat entry 10's score of 0.
  for (int seat = 1; seat <= 4; ++seat) EnterTopTen(table, names[seat], totals[seat]);
}

// For each place, scans the seats for the best total not yet placed. Totals 120, 200, 200, 0 for
// seats 1 to 4 give seats 2, 3, 1 and then -1: the strict comparison leaves a tie with the lower
// seat and keeps 0 out.
void ComputeStandings(const int16_t totals[NumSeats], Place places[5]) {
  bool placed[5] = {};
  places[0] = {-1, 0};
  for (int c = 1; c <= 4; ++c) places[c] = {-1, 0};
  for (int c = 1; c <= 4; ++c) {
    for (int s = 1; s <= 4; ++s) {
      if (totals[s] > places[c].Score && !placed[s]) {
        places[c].Score = totals[s];
        // A better seat turned up, so the former candidate is free again for a later place.
        if (places[c].Seat >= 1) placed[places[c].Seat] = false;
        places[c].Seat = static_cast<int16_t>(s);
        placed[s] = true;
      }
    }
  }
}

namespace {

std::string Line(int total, const std::string& name) { return std::to_string(total) + "\t" + name; }

} // namespace

// Names are found at seat - 1, so the computer, seat 0, has its name written out. In mode 0 a tie
// lists the human first.
std::string GameOverText(int gameMode, const int16_t totals[NumSeats],
                         const char entryNames[4][NameSize]) {
  auto name = [&](int seat) { return NameText(entryNames[seat - 1]); };
  switch (gameMode) {
  case 1: return std::to_string(totals[1]) + " points " + "was scored by " + name(1);
  case 0: {
    std::string human = Line(totals[1], name(1));
    std::string computer = Line(totals[0], "Computer");
    return totals[1] >= totals[0] ? human + "\n" + computer : computer + "\n" + human;
  }
  case 2: {
    std::string first = Line(totals[1], name(1));
    std::string second = Line(totals[2], name(2));
    return totals[1] >= totals[2] ? first + "\n" + second : second + "\n" + first;
  }
  case 3:
  case 4: {
    Place places[5];
    ComputeStandings(totals, places);
    std::string text = "\n";
    for (int c = 1; c <= gameMode; ++c) {
      int seat = places[c].Seat;
      // A place that no seat took still gets a line, with score 0 and no name, so the text has one
      // line per player.
      text += Line(places[c].Score, seat >= 1 && seat <= gameMode ? name(seat) : "") + "\n";
    }
    return text;
  }
  default: return "";
  }
}

std::string TopTenText(const TopScoreRecord table[TopScoreRecords], const TextWidth& width) {
  std::string text = "  5-Dice Yacht High Scores\n";
  text += "  ________________________\n\n";
  text += "      Name             Score\n\n";
  for (int i = 1; i <= 10; ++i) {
    std::string name = NameText(table[i].Name);
    if (name == "        " || table[i].Score <= 0) continue;
    // A name from a file of someone else's making may hold any byte; a line feed, carriage
    // return or tab would break the list's lines and columns. They are shown as the boxes show
    // every other control character, as the substitute character's box.
    for (char& c : name)
      if (c == '\n' || c == '\r' || c == '\t') c = '\x1a';
    text += "      " + name + "      ";
    // Spaces for the narrower names, so that the scores line up roughly in a proportional font.
    for (int w = width(name); w < 72; w += 4) text += " ";
    text += std::to_string(table[i].Score) + "\n";
  }
  return text;
}

// Mode 0 shows the computer before the player. Other modes list that many seats, at most four; a
// negative mode gives an empty list.
std::vector<int> CurrentTotalsSeats(int gameMode) {
  if (gameMode == 0) return {0, 1};
  std::vector<int> seats;
  for (int s = 1; s <= gameMode && s <= 4; ++s) seats.push_back(s);
  return seats;
}

std::string CurrentTotalsText(const char* name, const ScoreSheet& sheet) {
  // Indexed like sheet.Scores, from 1. If NumCategories grows, add a label too: a missing one
  // would be a null pointer, which the string cannot append.
  static const char* const Lines[NumCategories + 1] = {
      "",
      "\tYacht\n",
      "\tLarge Straight\n",
      "\tSmall Straight\n",
      "\tFour of a Kind\n",
      "\tFull House\n",
      "\tSixes\n",
      "\tFives\n",
      "\tFours\n",
      "\tThrees\n",
      "\tTwos\n",
      "\tOnes\n",
      "\tChoice\n\n",
  };
  // A value of -1 is shown as 0.
  auto value = [](int16_t v) { return std::to_string(v == -1 ? 0 : v); };
  std::string text = NameText(name) + "'s Total\n\n";
  for (int c = 1; c <= NumCategories; ++c) text += value(sheet.Scores[c]) + Lines[c];
  text += value(sheet.Total) + "\tTotal\n";
  return text;
}

} // namespace records
