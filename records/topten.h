// The top-ten table and the score reports as plain functions over plain data: the 121-byte file
// image, the rule by which a total enters the table, and the texts of the three reports.
#pragma once

#include "core/state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace records {

constexpr int TopScoreRecords = 11; // record 0 is the header, 1 to 10 the entries
constexpr size_t TopScoreRecordBytes = 11;
constexpr size_t TopScoreFileBytes = TopScoreRecords * TopScoreRecordBytes; // 121
constexpr const char* TopScoreTag = "TopScore";
constexpr const char* TopScoreFileName = "dmkel30a.dat";

using TopScoreImage = std::array<uint8_t, TopScoreFileBytes>;

// The text of a 9-byte name field: up to its zero byte, and never more than 8 characters, so a
// field without a zero is still read inside its own bytes.
std::string NameText(const char* field);

// Copies a name into a 9-byte field: at most 8 characters, the rest of the field zero.
void SetName(char* field, const char* name);

// The table as the game starts it: the tag in record 0, header word 0, ten empty entries. Every
// byte is cleared, so that a created file has zero bytes after each name.
void ClearTopScores(TopScoreRecord table[TopScoreRecords]);

// Overlays the table with the whole 11-byte records at the start of a file's bytes (a short
// file leaves the records it lacks as they were). The tag is not checked. Every name field is
// terminated in its ninth byte, whatever the file held there.
void ParseTopScores(const uint8_t* bytes, size_t count, TopScoreRecord table[TopScoreRecords]);

// The file image of the table: 11 records of a 9-byte name and a little-endian 16-bit score.
TopScoreImage SerialiseTopScores(const TopScoreRecord table[TopScoreRecords]);

// Enters one total: when it beats entry 10 it goes below every entry with an equal or higher
// score, the entries under it move down and the old entry 10 is dropped. Answers the entry it
// took, or 0 when it did not enter.
int EnterTopTen(TopScoreRecord table[TopScoreRecords], const char* name, int16_t total);

// Enters the totals of seats 1 to 4, in seat order, with their names (both indexed by seat).
// The computer's seat 0 never enters.
void UpdateTopTenTable(TopScoreRecord table[TopScoreRecords], const int16_t totals[NumSeats],
                       const char names[NumSeats][NameSize]);

// ---- reports --------------------------------------------------------------------------------

struct Place {
  int16_t Seat; // -1: no seat took the place
  int16_t Score;
};

// The order of seats 1 to 4 by total, at places 1 to 4 (entry 0 unused): higher totals first,
// equal totals by seat number, and a seat with a total of 0 or less takes no place.
void ComputeStandings(const int16_t totals[NumSeats], Place places[5]);

// The game-over text for a game mode, from the seats' totals and the name dialogs' names
// (entryNames[0] is seat 1).
std::string GameOverText(int gameMode, const int16_t totals[NumSeats],
                         const char entryNames[4][NameSize]);

// Measures a text's width in pixels, as the list's padding needs it.
using TextWidth = std::function<int(const std::string&)>;

// The "High Scorers" list of the table's entries.
std::string TopTenText(const TopScoreRecord table[TopScoreRecords], const TextWidth& width);

// The seats that "Current Totals" shows for a game mode, in the order of their boxes.
std::vector<int> CurrentTotalsSeats(int gameMode);

// One seat's "Current Totals" text.
std::string CurrentTotalsText(const char* name, const ScoreSheet& sheet);

} // namespace records
