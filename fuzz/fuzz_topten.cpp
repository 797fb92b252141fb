// The top-ten file: any bytes read as a table, written back, read again, and shown in the
// reports. A table read from a file must come back from its own image unchanged, and every
// name must end inside its field.
#include "fuzz_common.h"
#include "records/topten.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TopScoreRecord table[records::TopScoreRecords];
  records::ClearTopScores(table);
  records::ParseTopScores(data, size, table);
  for (const auto& r : table)
    if (std::memchr(r.Name, 0, NameSize) == nullptr) fuzz::Fail("a name runs past its field");
  records::TopScoreImage image = records::SerialiseTopScores(table);
  TopScoreRecord again[records::TopScoreRecords];
  records::ClearTopScores(again);
  records::ParseTopScores(image.data(), image.size(), again);
  if (records::SerialiseTopScores(again) != image) fuzz::Fail("the image does not read back");

  auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 7; };
  std::string list = records::TopTenText(table, width);
  if (list.empty()) fuzz::Fail("an empty list");
  // A game's end enters its totals into whatever the file held.
  int16_t totals[NumSeats] = {};
  char names[NumSeats][NameSize] = {};
  for (int s = 0; s < NumSeats; ++s) {
    size_t at = (s * 3) % (size ? size : 1);
    totals[s] =
        static_cast<int16_t>(size > at + 1 ? (data[at] | (data[at + 1] << 8)) % 289 : s * 50);
    std::memcpy(names[s], table[1 + s].Name, NameSize);
  }
  records::UpdateTopTenTable(table, totals, names);
  for (const auto& r : table)
    if (std::memchr(r.Name, 0, NameSize) == nullptr)
      fuzz::Fail("an entered name runs past its field");
  ScoreSheet sheet{};
  for (int c = 1; c <= NumCategories; ++c) sheet.Scores[c] = table[c % 11].Score;
  records::CurrentTotalsText(table[1].Name, sheet);
  return 0;
}
