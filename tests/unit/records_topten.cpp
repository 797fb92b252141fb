// The top-ten table's file image, its update rule, the report texts and the file replacement.
#include "records/topten.h"

#include "platform/files/atomic_write.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace records;

namespace {

// One table entry in readable form. Comparing name and score lets a test state a whole table as a
// brace list and check it with a single EXPECT_EQ.
struct Entry {
  std::string Name;
  int16_t Score;
  bool operator==(const Entry&) const = default;
  // GoogleTest finds this friend by argument-dependent lookup, so a failed comparison prints
  // Anna:245 instead of the raw bytes of the struct.
  friend void PrintTo(const Entry& e, std::ostream* os) { *os << e.Name << ":" << e.Score; }
};

// Puts list entry i into table[i + 1], because record 0 holds the file's tag. Clearing first gives
// the tag and leaves the unused slots empty. The list may hold at most ten entries.
void Fill(TopScoreRecord table[TopScoreRecords], const std::vector<Entry>& entries) {
  ClearTopScores(table);
  for (size_t i = 0; i < entries.size(); ++i) {
    SetName(table[i + 1].Name, entries[i].Name.c_str());
    table[i + 1].Score = entries[i].Score;
  }
}

// Reads slots 1 to 10 and drops a slot only when both its score and its name are empty, so a named
// entry with 0 points would still show. Dropped slots leave no mark: a hole in the middle of the
// table reads as if the entries were adjacent.
std::vector<Entry> Entries(const TopScoreRecord table[TopScoreRecords]) {
  std::vector<Entry> out;
  for (int i = 1; i <= 10; ++i)
    if (table[i].Score != 0 || table[i].Name[0] != 0)
      out.push_back({NameText(table[i].Name), table[i].Score});
  return out;
}

// Builds the eleven bytes of one record by hand, independently of SerialiseTopScores: nine for the
// name, two for the score. The cap of 9 allows a name that fills its field with no zero, and
// shorter names keep the zeros the vector started with.
std::vector<uint8_t> Record(const char* name, uint16_t score) {
  std::vector<uint8_t> r(11, 0);
  std::memcpy(r.data(), name, strnlen(name, 9));
  // Shifting and masking puts the low byte first whatever the host's byte order: 0x1234 becomes
  // 0x34, then 0x12.
  r[9] = score & 0xFF;
  r[10] = score >> 8;
  return r;
}

// Joins the records with nothing between them, so record n starts at byte n * 11.
std::vector<uint8_t> FileOf(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> bytes;
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

} // namespace

// ---- the file image -----------------------------------------------------------------------

TEST(TopScoreFile, CreatedTableIsTheTagAndTenEmptyEntries) {
  TopScoreRecord table[TopScoreRecords];
  std::memset(table, 0x5A, sizeof table); // whatever was there before
  ClearTopScores(table);
  TopScoreImage image = SerialiseTopScores(table);
  // Eleven records of eleven bytes, the tag included. Because the table was filled with 0x5A
  // beforehand, a byte that clearing missed would differ from the zeros expected here.
  std::vector<uint8_t> expected(121, 0);
  std::memcpy(expected.data(), "TopScore", 8);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), expected);
}

TEST(TopScoreFile, ScoresAreLittleEndianSixteenBitsAtElevenByteStrides) {
  TopScoreRecord table[TopScoreRecords];
  Fill(table, {{"Anna", 288}, {"Bob", 7}});
  // 0xBEEF is too large for int16_t, and the cast keeps its bit pattern. Record 0 starts at byte
  // 0, so its score lands in bytes 9 and 10, low byte first.
  table[0].Score = static_cast<int16_t>(0xBEEF);
  // In two's complement -2 is 0xFFFE. Record 10 starts at byte 110, which puts its score at 119
  // and 120.
  table[10].Score = -2;
  TopScoreImage image = SerialiseTopScores(table);
  EXPECT_EQ(image[9], 0xEF);
  EXPECT_EQ(image[10], 0xBE);
  // The explicit length of 5 brings the zero after the name into the comparison; a plain literal
  // would stop before it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[11]), 5), std::string("Anna\0", 5));
  EXPECT_EQ(image[20], 0x20); // 288 = 0x0120
  EXPECT_EQ(image[21], 0x01);
  // Record 2 starts at byte 22, and its score follows nine name bytes later, at 31.
  EXPECT_EQ(image[22], 'B');
  EXPECT_EQ(image[31], 7);
  EXPECT_EQ(image[119], 0xFE);
  EXPECT_EQ(image[120], 0xFF);
}

TEST(TopScoreFile, AWholeFileRoundTripsByteForByte) {
  // Another program's tag, a header word, and bytes after the names' zeros: all kept as read.
  std::vector<std::vector<uint8_t>> records = {Record("Scores!", 0x1234)};
  for (int i = 1; i <= 10; ++i) {
    // The scores fall from 280 to 100 in steps of 20, so each record differs from the others and a
    // swapped or repeated one would show in the final comparison.
    auto r = Record("Zed", static_cast<uint16_t>(300 - i * 20));
    r[5] = 'x'; // after the zero
    records.push_back(r);
  }
  std::vector<uint8_t> file = FileOf(records);
  TopScoreRecord table[TopScoreRecords];
  ClearTopScores(table);
  ParseTopScores(file.data(), file.size(), table);
  EXPECT_EQ(NameText(table[0].Name), "Scores!");
  EXPECT_EQ(table[0].Score, 0x1234);
  EXPECT_EQ(table[1].Score, 280);
  // Writing the parsed table back must give the same 121 bytes. A parser that stopped copying at a
  // name's zero would lose the 'x' in byte 5 of each entry.
  TopScoreImage image = SerialiseTopScores(table);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), file);
}

TEST(TopScoreFile, AShortFileLoadsItsWholeRecordsAndLeavesTheRestCleared) {
  std::vector<uint8_t> file =
      FileOf({Record("TopScore", 0), Record("Anna", 200), Record("Bob", 150), Record("Cid", 90)});
  // The four records take 44 bytes, so this lengthens the file to 50 with six zero bytes, too few
  // for a fifth record.
  file.resize(4 * 11 + 6); // record 4 cut inside its name
  // The cuts leave nothing, part of the tag, the tag alone, and all three entries with the
  // incomplete record. For 0 and 5 bytes the tag expected below can only come from ClearTopScores,
  // which is why it has to run before ParseTopScores.
  for (size_t cut : {size_t{0}, size_t{5}, size_t{11}, file.size()}) {
    TopScoreRecord table[TopScoreRecords];
    ClearTopScores(table);
    ParseTopScores(file.data(), cut, table);
    std::vector<Entry> expected;
    if (cut >= 22) expected = {{"Anna", 200}, {"Bob", 150}, {"Cid", 90}};
    EXPECT_EQ(Entries(table), expected) << "bytes " << cut;
    EXPECT_EQ(NameText(table[0].Name), "TopScore") << "bytes " << cut;
  }
}

TEST(TopScoreFile, ANameFieldWithoutAZeroIsReadAsEightCharacters) {
  std::vector<uint8_t> file(121, 'A'); // not one zero byte: tag, names and scores all 'A'
  TopScoreRecord table[TopScoreRecords];
  ClearTopScores(table);
  ParseTopScores(file.data(), file.size(), table);
  for (int i = 0; i < TopScoreRecords; ++i) {
    // The field has nine bytes, all 'A' in the file. Eight are kept and the ninth must become the
    // zero; otherwise reading the name would run on into the score, whose bytes are 'A' as well.
    EXPECT_EQ(NameText(table[i].Name), "AAAAAAAA") << i;
    EXPECT_EQ(std::strlen(table[i].Name), 8u) << i; // safe to read as zero-terminated text
    EXPECT_EQ(table[i].Score, 0x4141) << i;
  }
  std::string list = TopTenText(table, [](const std::string& s) { return 8 * int(s.size()); });
  EXPECT_NE(list.find("      AAAAAAAA      "), std::string::npos);
  // Nine in a row would mean that the report took a byte from beyond the name.
  EXPECT_EQ(list.find("AAAAAAAAA"), std::string::npos);
}

// ---- the update rule ----------------------------------------------------------------------

TEST(TopTenUpdate, TotalsEnterByTheRuleAndItsTies) {
  // Indexed by seat with the computer at 0, unlike the four names GameOverText takes, which begin
  // with seat 1.
  const char names[NumSeats][NameSize] = {"Computer", "Anna", "Bob", "Cid", "Dee"};
  std::vector<Entry> full = {{"e1", 250}, {"e2", 200}, {"e3", 180}, {"e4", 150}, {"e5", 120},
                             {"e6", 100}, {"e7", 90},  {"e8", 80},  {"e9", 70},  {"e10", 60}};
  struct Case {
    const char* What;
    std::vector<Entry> Before;
    std::vector<int16_t> Totals; // seats 0 to 4
    std::vector<Entry> After;
  };
  // The last case, traced in seat order: Anna's 100 goes below e6 and pushes out e10, Bob's 255
  // takes the top and pushes out e9, Cid's 65 fails against e8's 80, which is now last, and Dee's
  // 150 goes below e4 and pushes out e8. Cid would have beaten the 60 that closed the table before
  // the game.
  const Case cases[] = {
      {"one player scoring 0 leaves an empty table", {}, {0, 0, 0, 0, 0}, {}},
      {"any total above 0 takes entry 1", {}, {0, 1, 0, 0, 0}, {{"Anna", 1}}},
      {"a tie goes below the equal score",
       full,
       {0, 180, 0, 0, 0},
       {{"e1", 250},
        {"e2", 200},
        {"e3", 180},
        {"Anna", 180},
        {"e4", 150},
        {"e5", 120},
        {"e6", 100},
        {"e7", 90},
        {"e8", 80},
        {"e9", 70}}},
      {"a total equal to entry 10 stays out", full, {0, 60, 0, 0, 0}, full},
      {"a total just above entry 10 replaces it",
       full,
       {0, 61, 0, 0, 0},
       {{"e1", 250},
        {"e2", 200},
        {"e3", 180},
        {"e4", 150},
        {"e5", 120},
        {"e6", 100},
        {"e7", 90},
        {"e8", 80},
        {"e9", 70},
        {"Anna", 61}}},
      {"two players, the second ahead", {}, {0, 150, 200, 0, 0}, {{"Bob", 200}, {"Anna", 150}}},
      {"equal totals of one game keep seat order",
       {{"old", 120}},
       {0, 120, 120, 0, 0},
       {{"old", 120}, {"Anna", 120}, {"Bob", 120}}},
      {"the computer never enters", {{"old", 10}}, {288, 0, 0, 0, 0}, {{"old", 10}}},
      {"against the computer only the player enters",
       {{"old", 10}},
       {288, 5, 0, 0, 0},
       {{"old", 10}, {"Anna", 5}}},
      {"four players into a full table",
       full,
       {0, 100, 255, 65, 150},
       {{"Bob", 255},
        {"e1", 250},
        {"e2", 200},
        {"e3", 180},
        {"e4", 150},
        {"Dee", 150},
        {"e5", 120},
        {"e6", 100},
        {"Anna", 100},
        {"e7", 90}}},
  };
  for (const Case& c : cases) {
    TopScoreRecord table[TopScoreRecords];
    Fill(table, c.Before);
    // Taken before the update so that the tag record, the first eleven bytes, can be compared
    // afterwards: entering scores must not touch it.
    TopScoreImage header = SerialiseTopScores(table);
    UpdateTopTenTable(table, c.Totals.data(), names);
    EXPECT_EQ(Entries(table), c.After) << c.What;
    TopScoreImage after = SerialiseTopScores(table);
    EXPECT_TRUE(std::equal(header.begin(), header.begin() + 11, after.begin())) << c.What;
  }
}

TEST(TopTenUpdate, AnEightCharacterNameIsStoredWholeWithItsZero) {
  TopScoreRecord table[TopScoreRecords];
  ClearTopScores(table);
  SetName(table[1].Name, "LongName"); // an old entry whose bytes get overwritten
  table[1].Score = 5;
  // The return value is the entry number taken. 50 beats the old 5, so the new name gets entry 1
  // and LongName moves down to 2.
  EXPECT_EQ(EnterTopTen(table, "Ab", 50), 1);
  TopScoreImage image = SerialiseTopScores(table);
  // Bytes 11 to 19 are the name field of entry 1. All seven bytes after "Ab" must be zero, with
  // nothing remaining of the longer name that stood there.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 11, image.begin() + 20),
            std::vector<uint8_t>({'A', 'b', 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EnterTopTen(table, "Eight888", 60), 1);
  // Nine bytes are compared, so the zero after the eighth character counts too.
  EXPECT_EQ(std::memcmp(table[1].Name, "Eight888", 9), 0);
  // Two insertions at the top have moved the old entry from 1 to 3.
  EXPECT_EQ(NameText(table[3].Name), "LongName");
}

// ---- the reports ----------------------------------------------------------------------------

TEST(GameOverReport, TextByModeAndTies) {
  // Seat s has names[s - 1] here. The computer has no element, and the report supplies the word
  // "Computer" itself.
  const char names[4][NameSize] = {"Anna", "Bob", "Cid", "Dee"};
  struct Case {
    // Mode 0 is seat 1 against the computer in seat 0; modes 1 to 4 are that many players, from
    // seat 1 up.
    int Mode;
    std::vector<int16_t> Totals; // seats 0 to 4
    std::string Text;
  };
  // On a tie the player is listed before the computer, and among players the lower seat comes
  // first. With three or four players the list stands between line breaks, and a seat with 0
  // points becomes a line without a name after the others: totals 0, 60, 0 give Bob's line and
  // then two nameless ones.
  const Case cases[] = {
      {1, {0, 245, 0, 0, 0}, "245 points was scored by Anna"},
      {1, {0, 0, 0, 0, 0}, "0 points was scored by Anna"},
      {0, {150, 150, 0, 0, 0}, "150\tAnna\n150\tComputer"},
      {0, {151, 150, 0, 0, 0}, "151\tComputer\n150\tAnna"},
      {0, {90, 200, 0, 0, 0}, "200\tAnna\n90\tComputer"},
      {2, {0, 150, 200, 0, 0}, "200\tBob\n150\tAnna"},
      {2, {0, 170, 170, 0, 0}, "170\tAnna\n170\tBob"},
      {3, {0, 50, 120, 120, 0}, "\n120\tBob\n120\tCid\n50\tAnna\n"},
      {3, {0, 0, 60, 0, 0}, "\n60\tBob\n0\t\n0\t\n"},
      {4, {0, 100, 180, 180, 90}, "\n180\tBob\n180\tCid\n100\tAnna\n90\tDee\n"},
      {4, {0, 10, 10, 10, 10}, "\n10\tAnna\n10\tBob\n10\tCid\n10\tDee\n"},
      {4, {0, 0, 0, 0, 0}, "\n0\t\n0\t\n0\t\n0\t\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameOverText(c.Mode, c.Totals.data(), names), c.Text)
        << "mode " << c.Mode << " totals " << c.Totals[1] << "/" << c.Totals[2];
}

TEST(GameOverReport, StandingsSortByTotalThenSeatAndLeaveOutZero) {
  // Every arrangement of a few totals, against a plain stable sort.
  const int16_t values[] = {0, 5, 5, 200};
  // Four seats with four values each give 256 arrangements. The 5 stands twice so that ties are
  // frequent.
  for (int a : values)
    for (int b : values)
      for (int c : values)
        for (int d : values) {
          // The computer's 77 lies between 5 and 200, so it would take a place in many of the
          // arrangements if seat 0 were ever counted.
          const int16_t totals[NumSeats] = {77, int16_t(a), int16_t(b), int16_t(c), int16_t(d)};
          // Places count from 1, so four seats need five elements; element 0 is not looked at.
          Place places[5];
          ComputeStandings(totals, places);
          std::vector<int> seats = {1, 2, 3, 4};
          // Stability is what gives the tie rule: the seats start in rising order, so equal totals
          // stay in seat order.
          std::stable_sort(seats.begin(), seats.end(),
                           [&](int x, int y) { return totals[x] > totals[y]; });
          int place = 1;
          for (int s : seats)
            if (totals[s] > 0) {
              EXPECT_EQ(places[place].Seat, s);
              EXPECT_EQ(places[place].Score, totals[s]);
              ++place;
            }
          // Places without a scoring seat hold seat -1 and score 0. Totals of 5, 0, 200 and 5 give
          // seats 3, 1 and 4, and place 4 is empty.
          for (; place <= 4; ++place) {
            EXPECT_EQ(places[place].Seat, -1);
            EXPECT_EQ(places[place].Score, 0);
          }
        }
}

TEST(TopTenReport, ListsEntriesWithPaddingAndSkipsEmptyOnes) {
  TopScoreRecord table[TopScoreRecords];
  // An entry is left out when its score is not above 0 or when its name is eight spaces. The empty
  // name with 120 points passes both conditions.
  Fill(table, {{"Anna", 245},
               {"        ", 200}, // eight spaces: not listed
               {"W", 150},        // measured 69 wide: one space
               {"", 120},         // an empty name is listed
               {"Wide", 100},     // 72 and over: no padding
               {"Zero", 0},
               {"Neg", -3},
               {"Bob", 7}});
  // A made-up text measure, so that the expected padding does not depend on a real font. Names
  // count 8 per character, apart from two widths chosen for the edges of the rule.
  auto width = [](const std::string& s) {
    if (s == "W") return 69;
    if (s == "Wide") return 72;
    return 8 * static_cast<int>(s.size());
  };
  const std::string expected = "  5-Dice Yacht High Scores\n"
                               "  ________________________\n\n"
                               "      Name             Score\n\n"
                               "      Anna      " +
                               std::string(10, ' ') +
                               "245\n"
                               "      W      " +
                               std::string(1, ' ') +
                               "150\n"
                               "            " +
                               std::string(18, ' ') +
                               "120\n"
                               "      Wide      100\n"
                               "      Bob      " +
                               std::string(12, ' ') + "7\n";
  EXPECT_EQ(TopTenText(table, width), expected);
}

TEST(TopTenReport, PaddingRoundsUpToWholeSpaces) {
  // The padding is (72 - width) / 4 spaces, rounded up and never below none. A width of 67 leaves
  // 5 and needs two spaces, 68 leaves 4 and needs one, 90 is already past the column, and -4
  // leaves 76, which makes 19.
  for (auto [w, spaces] : std::vector<std::pair<int, size_t>>{
           {0, 18}, {67, 2}, {68, 1}, {71, 1}, {72, 0}, {90, 0}, {-4, 19}}) {
    TopScoreRecord table[TopScoreRecords];
    Fill(table, {{"N", 1}});
    std::string text = TopTenText(table, [w = w](const std::string&) { return w; });
    // Cuts from the entry to the end of the text, so the comparison also proves that nothing
    // follows the last line.
    std::string line = text.substr(text.rfind("      N      "));
    EXPECT_EQ(line, "      N      " + std::string(spaces, ' ') + "1\n") << w;
  }
}

// A file of someone else's making may put any byte into a name. The ones that would end a
// line of the list or jump to a tab stop are shown as the boxes show every other control
// character: as the substitute character (0x1A), so each entry keeps its one line.
TEST(TopTenReport, LineAndTabBytesInANameDoNotBreakTheList) {
  TopScoreRecord table[TopScoreRecords];
  Fill(table, {{"a\nb", 90},
               {"\tc\rd", 80},
               {"e\x01"
                "f",
                70}});
  std::vector<std::string> measured;
  const std::string text = TopTenText(table, [&](const std::string& s) {
    measured.push_back(s);
    return 72;
  });
  EXPECT_EQ(text.substr(text.find("Score\n\n") + 7), "      a\x1a"
                                                     "b      90\n"
                                                     "      \x1a"
                                                     "c\x1a"
                                                     "d      80\n"
                                                     "      e\x01"
                                                     "f      70\n");
  EXPECT_EQ(measured, (std::vector<std::string>{"a\x1a"
                                                "b",
                                                "\x1a"
                                                "c\x1a"
                                                "d",
                                                "e\x01"
                                                "f"}));
  EXPECT_EQ(std::string(table[1].Name), "a\nb") << "the table itself is left as loaded";
}

TEST(CurrentTotalsReport, SeatsByModeAndSheetText) {
  // Only mode 0 includes the computer, and it puts seat 0 first; mode n lists seats 1 to n.
  EXPECT_EQ(CurrentTotalsSeats(0), (std::vector<int>{0, 1}));
  EXPECT_EQ(CurrentTotalsSeats(1), (std::vector<int>{1}));
  EXPECT_EQ(CurrentTotalsSeats(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(CurrentTotalsSeats(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(CurrentTotalsSeats(4), (std::vector<int>{1, 2, 3, 4}));

  ScoreSheet open{};
  // -1 marks a category that is still open. Categories count from 1, and the report must print 0
  // for an open one, as it must for a total of -1.
  for (int c = 1; c <= NumCategories; ++c) open.Scores[c] = -1;
  open.Total = -1;
  EXPECT_EQ(CurrentTotalsText("Player 1", open),
            "Player 1's Total\n\n0\tYacht\n0\tLarge Straight\n0\tSmall Straight\n"
            "0\tFour of a Kind\n0\tFull House\n0\tSixes\n0\tFives\n0\tFours\n0\tThrees\n"
            "0\tTwos\n0\tOnes\n0\tChoice\n\n0\tTotal\n");

  ScoreSheet some = open;
  some.Scores[CatYacht] = 50;
  // A real zero, which prints exactly like an open category. The 50, 24 and 23 around it add up to
  // the total of 97.
  some.Scores[CatFullHouse] = 0;
  some.Scores[CatSixes] = 24;
  some.Scores[CatChoice] = 23;
  some.Total = 97;
  EXPECT_EQ(CurrentTotalsText("Computer", some),
            "Computer's Total\n\n50\tYacht\n0\tLarge Straight\n0\tSmall Straight\n"
            "0\tFour of a Kind\n0\tFull House\n24\tSixes\n0\tFives\n0\tFours\n0\tThrees\n"
            "0\tTwos\n0\tOnes\n23\tChoice\n\n97\tTotal\n");
}

// ---- replacing the file -------------------------------------------------------------------

class AtomicWrite : public ::testing::Test {
protected:
  // The folder's name holds the process number and the test's name, so tests running side by side
  // do not meet and FilesInDir counts only what this test made. Removing it first clears what an
  // earlier run with the same number left.
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("records_topten_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    // The faults stay set after a test ends, and some of their lambdas refer to the test's local
    // variables, so they must be gone before the next write.
    plat::SetFileWriteFault(nullptr);
    plat::SetFileOpenFault(nullptr);
    // Gives the owner full rights on the folder again, without which its contents could not be
    // removed.
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(Dir);
  }
  // A file that is missing or cannot be opened reads as an empty vector.
  static std::vector<uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the caller goes on.
  static void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Counts direct entries of the folder, which is how a forgotten temporary file shows up.
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(Dir), {}));
  }
  fs::path Dir;
};

// A failed write says so and leaves the old file; where the disk may fill is the game's table
// (ReliabilityFaults.AFullDiskAtAnyByteOfTheSave...), this is the writer's own answer.
TEST_F(AtomicWrite, AFailingWriteKeepsTheOldFileWhole) {
  const fs::path file = Dir / "dmkel30a.dat";
  const std::vector<uint8_t> old(121, 'o'), fresh(121, 'n');
  Write(file, old);
  std::vector<fs::path> asked;
  plat::SetFileWriteFault([&](const fs::path& p, size_t offset) {
    asked.push_back(p);
    return offset >= 60;
  });
  EXPECT_FALSE(plat::WriteFileAtomically(file, fresh.data(), fresh.size()));
  EXPECT_EQ(Read(file), old);
  EXPECT_EQ(FilesInDir(), 1u) << "no temporary file is left behind";
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), file);
  plat::SetFileWriteFault(nullptr);
  EXPECT_TRUE(plat::WriteFileAtomically(file, fresh.data(), fresh.size()));
  EXPECT_EQ(Read(file), fresh);
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(AtomicWrite, ASaveClearsWhatADeadSaveLeftBehind) {
  const fs::path file = Dir / "dmkel30a.dat";
  const std::vector<uint8_t> bytes(121, 's');
  // A process that has ended (its number is reused for nothing alive here) and this one.
  pid_t child = fork();
  // _exit ends the child at once, without running the exit handlers or flushing the stream buffers
  // it shares by copy with the test program.
  if (child == 0) _exit(0);
  // An ended process keeps its number until its parent has waited for it, and would still look
  // alive to the save.
  waitpid(child, nullptr, 0);
  // The form of a temporary name: the target's file name, ".tmp", the number of the process that
  // wrote it, and a counter part. Only leftovers of this target are cleared, so the unrelated name
  // must survive.
  const fs::path dead = Dir / ("dmkel30a.dat.tmp" + std::to_string(child) + "-0");
  const fs::path other = Dir / "unrelated.tmp1-0";
  Write(dead, bytes);
  Write(other, bytes);
  EXPECT_TRUE(plat::WriteFileAtomically(file, bytes.data(), bytes.size()));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(other));
}

// A link under the name may have been planted by someone else (a shared folder): the new file
// takes the link's place, and whatever it pointed to, a file or a link to no file, is left
// exactly as it was. A link to what is no file is refused like the thing itself.
TEST_F(AtomicWrite, CreatesAMissingFileAndReplacesALinkInsteadOfWritingThroughIt) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  EXPECT_TRUE(plat::WriteFileAtomically(Dir / "new.dat", bytes.data(), bytes.size()));
  EXPECT_EQ(Read(Dir / "new.dat"), bytes);

  fs::create_symlink("new.dat", Dir / "link.dat");
  fs::create_symlink("absent.dat", Dir / "dangling.dat");
  const std::vector<uint8_t> other = {9, 9};
  for (const char* name : {"link.dat", "dangling.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(plat::WriteFileAtomically(Dir / name, other.data(), other.size()));
    EXPECT_FALSE(fs::is_symlink(Dir / name));
    EXPECT_EQ(Read(Dir / name), other);
  }
  EXPECT_EQ(Read(Dir / "new.dat"), bytes);
  EXPECT_FALSE(fs::exists(Dir / "absent.dat"));
  fs::create_symlink(Dir, Dir / "folder.dat");
  EXPECT_FALSE(plat::WriteFileAtomically(Dir / "folder.dat", other.data(), other.size()));
  EXPECT_TRUE(fs::is_symlink(Dir / "folder.dat"));

  EXPECT_FALSE(plat::WriteFileAtomically(Dir / "missing" / "x.dat", bytes.data(), 3));
  EXPECT_FALSE(plat::WriteFileAtomically(Dir, bytes.data(), 3)); // a directory is no file
}

TEST_F(AtomicWrite, AWriteProtectedFileIsLeftAlone) {
  const fs::path file = Dir / "dmkel30a.dat";
  const std::vector<uint8_t> old(121, 'o'), fresh(121, 'n');
  Write(file, old);
  // The permission stops an ordinary user; the open fault answers the superuser the same.
  fs::permissions(file, fs::perms::owner_read);
  // The open hook answers with an errno value, or 0 to let the open go ahead.
  plat::SetFileOpenFault([&](const fs::path& p) { return p == file ? EACCES : 0; });
  // The folder would allow a new file to be renamed over this one, so the save has to respect the
  // protection of the old file itself.
  EXPECT_FALSE(plat::WriteFileAtomically(file, fresh.data(), fresh.size()));
  EXPECT_EQ(Read(file), old);
  EXPECT_EQ(FilesInDir(), 1u);
}

// No second file can be made beside the list (a read-only folder holding a writable file, a
// disk with room for one copy only): the list is rewritten in place rather than lost.
TEST_F(AtomicWrite, WithoutRoomForANewFileTheOldOneIsRewrittenInPlace) {
  const fs::path file = Dir / "dmkel30a.dat";
  const std::vector<uint8_t> old(121, 'o'), fresh(121, 'n');
  for (int error : {EACCES, ENOSPC}) {
    SCOPED_TRACE(error);
    Write(file, old);
    plat::SetFileOpenFault([file, error](const fs::path& p) { return p == file ? 0 : error; });
    EXPECT_TRUE(plat::WriteFileAtomically(file, fresh.data(), fresh.size()));
    EXPECT_EQ(Read(file), fresh);
    EXPECT_EQ(FilesInDir(), 1u);
    // A shorter content leaves no tail of the old one.
    const std::vector<uint8_t> shorter(50, 's');
    EXPECT_TRUE(plat::WriteFileAtomically(file, shorter.data(), shorter.size()));
    EXPECT_EQ(Read(file), shorter);
  }
  // Where there is no file yet, there is nothing to rewrite, and the save fails; a link is not
  // rewritten in place either, as that would write through it.
  EXPECT_FALSE(plat::WriteFileAtomically(Dir / "new.dat", fresh.data(), fresh.size()));
  EXPECT_FALSE(fs::exists(Dir / "new.dat"));
  fs::create_symlink("dmkel30a.dat", Dir / "link.dat");
  EXPECT_FALSE(plat::WriteFileAtomically(Dir / "link.dat", old.data(), old.size()));
  EXPECT_EQ(Read(file), std::vector<uint8_t>(50, 's'));
}

// A file whose path leaves no room for the longer name of a new file beside it (the system's
// limit on a path's length) is still made and replaced, under its own name.
TEST_F(AtomicWrite, APathTooLongForTheNewFilesNameIsWrittenInPlace) {
  fs::path dir = Dir;
  const std::string name = "dmkel30a.dat";
  // Folders of 200 characters up to a path of the file 4090 long: the file's path fits the
  // limit of 4095, the new file's ("...dmkel30a.dat.tmpPID-N") does not.
  while (dir.string().size() + 1 + name.size() < 4090) {
    size_t room = 4090 - dir.string().size() - 1 - name.size();
    dir /= std::string(std::min<size_t>(room > 1 ? room - 1 : 1, 200), 'd');
  }
  fs::create_directories(dir);
  const fs::path file = dir / name;
  ASSERT_GE(file.string().size(), 4085u);
  ASSERT_LE(file.string().size(), 4095u);
  const std::vector<uint8_t> first(121, 'f'), second(121, 's');
  EXPECT_TRUE(plat::WriteFileAtomically(file, first.data(), first.size()));
  EXPECT_EQ(Read(file), first);
  EXPECT_TRUE(plat::WriteFileAtomically(file, second.data(), second.size()));
  EXPECT_EQ(Read(file), second);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

// Runs fn in a child process as another user (uid, with gid and the one extra group), and
// answers its result. Only the superuser can become another user: callers skip without it.
static bool AsUser(uid_t uid, gid_t gid, gid_t group, const std::function<bool()>& fn) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    bool became = ::setgroups(1, &group) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                  ::setresuid(uid, uid, uid) == 0;
    ::_exit(!became ? 3 : fn() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 3) << "could not become " << uid;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One list shared by the users of a machine: in a sticky folder (such as /tmp) another user's
// file that this user may write cannot be renamed over, and in a group's folder a new file
// would belong to this user alone and shut the others out. Both are rewritten in place, so
// the file keeps its owner, group and mode, and every user can save again.
TEST_F(AtomicWrite, AListSharedWithOtherUsersKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as two users";
  const uid_t owner = 64000, other = 64001;
  const gid_t group = 64010;
  struct Case {
    const char* Name;
    mode_t Folder;
    mode_t File;
  };
  for (Case c : {Case{"sticky folder", 01777, 0666}, Case{"group folder", 02770, 0660}}) {
    SCOPED_TRACE(c.Name);
    const fs::path folder = Dir / "shared";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.Folder), 0);
    const fs::path file = folder / "dmkel30a.dat";
    const std::vector<uint8_t> old(121, 'o'), fresh(121, 'n');
    Write(file, old);
    ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.File), 0);

    EXPECT_TRUE(AsUser(other, other, group, [&] {
      return plat::WriteFileAtomically(file, fresh.data(), fresh.size());
    })) << "the other user's save failed";
    EXPECT_EQ(Read(file), fresh);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, c.File);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
    // The owner saves after the other user, as before.
    EXPECT_TRUE(AsUser(owner, owner, group,
                       [&] { return plat::WriteFileAtomically(file, old.data(), old.size()); }));
    EXPECT_EQ(Read(file), old);
  }
}
