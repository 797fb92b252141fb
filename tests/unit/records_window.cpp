// The top-score file and the score reports on the real window: start-up with and without a
// file, a finished game, a save that fails, and the reports' boxes.
#include "game_fixture.h"
#include "platform/files/atomic_write.h"
#include "records/topten.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Tests here drive the window W through the fixture and then read back two things: the recorded
// Effects, in the order they happened, and the bytes of the score file on the emulated drive.
class Records : public GameFixture {
protected:
  // The fault hooks are set through free functions, not held by the fixture, so a test that stops
  // early at an ASSERT would leave its fault active for the next one. They are cleared before the
  // base class shuts down.
  void TearDown() override {
    plat::SetFileWriteFault(nullptr);
    plat::SetFileOpenFault(nullptr);
    GameFixture::TearDown();
  }
  fs::path ScoreFile() const { return Drive / "WINDOWS" / "dmkel30a.dat"; }
  // A missing file gives an empty vector, because the stream fails to open and the iterators meet
  // at once.
  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(ScoreFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Writes with a plain stream, past the platform's file layer, so it adds nothing to Effects. The
  // temporary stream closes at the end of the statement, so the bytes are in the file on return.
  void WriteFile(const std::vector<uint8_t>& bytes) {
    fs::create_directories(ScoreFile().parent_path());
    std::ofstream(ScoreFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Builds the expected file with the game's own serialiser. Record 0 is the tag, so list[0] lands
  // in table[1]. Nothing is sorted here: callers pass entries in table order, and no more than the
  // table has room for after the tag.
  static std::vector<uint8_t> ImageOf(const std::vector<std::pair<std::string, int16_t>>& list) {
    TopScoreRecord table[records::TopScoreRecords];
    records::ClearTopScores(table);
    for (size_t i = 0; i < list.size(); ++i) {
      records::SetName(table[i + 1].Name, list[i].first.c_str());
      table[i + 1].Score = list[i].second;
    }
    auto image = records::SerialiseTopScores(table);
    return {image.begin(), image.end()};
  }
  // Compares parsed JSON, so key order and spacing do not matter. A record that is absent gives
  // Effects.size(), which callers must rule out before indexing.
  size_t IndexOf(const std::string& record) const {
    const nlohmann::json wanted = nlohmann::json::parse(record);
    for (size_t i = 0; i < Effects.size(); ++i)
      if (nlohmann::json::parse(Effects[i]) == wanted) return i;
    return Effects.size();
  }
  // Where the first box with this caption (and text, when given) stands among the effects.
  size_t BoxIndex(const std::string& caption, const std::string* text = nullptr) const {
    for (const ShownBox& b : Boxes())
      if (b.Caption == caption && (!text || b.Text == *text)) return b.Index;
    return Effects.size();
  }
  // Puts the window in the state of a finished game without playing one. Totals count from seat 0,
  // the computer, but names start at seat 1: {0, 17} with {"Anna"} gives Anna 17. Seats not listed
  // get 0 or an empty name, which wipes what an earlier call left.
  void SetUpFinishedGame(int mode, std::vector<int16_t> totals, std::vector<std::string> names) {
    W->GameMode = static_cast<int16_t>(mode);
    W->GameInProgress = 0;
    for (int s = 0; s < NumSeats; ++s)
      W->ScoreSheets[s].Total = s < int(totals.size()) ? totals[s] : 0;
    for (int s = 1; s <= 4; ++s) {
      const char* n = s <= int(names.size()) ? names[s - 1].c_str() : "";
      records::SetName(W->NameEntry[s - 1], n);
      records::SetName(W->PlayerNames[s], n);
    }
  }
  void ClickCup() { Click(80, 350); }
  void ClickCategory(int c) { Click(400, RowTop(c) + 5); }

  // The size is 11 records of 11 bytes, a 9-byte name field and a 2-byte score: 11 * 11 = 121.
  static constexpr const char* WriteEffect =
      "{\"file\":\"C:\\\\WINDOWS\\\\dmkel30a.dat\",\"bytes\":121,\"ok\":true}";
  static constexpr const char* FailedWriteEffect =
      "{\"file\":\"C:\\\\WINDOWS\\\\dmkel30a.dat\",\"bytes\":0,\"ok\":false}";
};

TEST_F(Records, StartUpWithoutAFileCreatesTheEmptyTable) {
  // The fixture's set-up has already started the game, so these checks look at that first start.
  EXPECT_STREQ(W->ScoreFilePath, "C:\\WINDOWS\\dmkel30a.dat");
  EXPECT_EQ(FileBytes(), ImageOf({}));
  EXPECT_TRUE(SawRecord(nlohmann::json::parse(WriteEffect)));
  EXPECT_FALSE(Saw("Cannot write to file"));
}

TEST_F(Records, StartUpLoadsAFileAsItIsAndTopTenScoresNeverWrites) {
  std::vector<uint8_t> file = ImageOf({{"Anna", 250}, {"Bob", 120}});
  std::memcpy(file.data(), "Another!!", 9); // another tag, without its zero
  // Low byte of the tag record's score, which follows the 9-byte name. A loader that rebuilt the
  // tag instead of keeping it would lose this value.
  file[9] = 0x34;
  // Entry 3 starts at 3 * 11 = 33 and its score at 33 + 9 = 42. Nine letters leave no room for a
  // closing zero.
  std::memset(&file[33], 'Z', 9); // entry 3: a name that fills its field
  file[42] = 60;
  WriteFile(file);
  Start(1);
  EXPECT_FALSE(Saw("\"file\":"));
  EXPECT_EQ(W->TopScoreTable[0].Score, 0x34);
  // Nine letters went in and eight come out: in memory the last byte of the field has to end the
  // string.
  EXPECT_STREQ(W->TopScoreTable[3].Name, "ZZZZZZZZ");
  EXPECT_EQ(W->TopScoreTable[3].Score, 60);

  Effects.clear();
  Command(CM_TOPTENSCORES);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption, "High Scorers");
  for (const char* name : {"Anna", "Bob", "ZZZZZZZZ"})
    EXPECT_NE(Boxes()[0].Text.find(std::string("\n      ") + name + "      "), std::string::npos)
        << name;
  EXPECT_EQ(Boxes()[0].Text.find("ZZZZZZZZZ"), std::string::npos);
  EXPECT_FALSE(Saw("\"file\":"));
  EXPECT_EQ(FileBytes(), file);
}

TEST_F(Records, AFileThatCannotBeCreatedIsReportedAndTheGameRunsWithAnEmptyTable) {
  // The first start made this file. Without removing it, the next start would find a list to load
  // and have nothing to create.
  fs::remove(ScoreFile());
  // Returning true refuses the write, here for whatever path and byte offset the file layer asks
  // about.
  plat::SetFileWriteFault([](const fs::path&, size_t) { return true; });
  Start(1);
  EXPECT_TRUE(SawRecord(nlohmann::json::parse(FailedWriteEffect)));
  ASSERT_TRUE(SawBox("Cannot write to file", "ERROR"));
  for (const ShownBox& b : Boxes()) {
    if (b.Caption == "ERROR") { EXPECT_EQ(b.Type, static_cast<unsigned>(MB_OK)); }
  }
  EXPECT_FALSE(fs::exists(ScoreFile()));
  EXPECT_STREQ(W->TopScoreTable[0].Name, "TopScore");
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(W->TopScoreTable[i].Score, 0);
}

TEST_F(Records, AFinishedOnePlayerGameShowsTheResultThenSavesAndListsIt) {
  NewGame(101);
  Effects.clear();
  // One roll and one score per turn, a different category each time, so the last category ends the
  // game.
  for (int c = 1; c <= NumCategories; ++c) {
    ClickCup();
    ClickCategory(c);
  }
  ASSERT_EQ(W->GameInProgress, 0);
  int total = W->ScoreSheets[1].Total;
  // An empty entry also holds 0, so the total must be positive to tell a saved game from an unused
  // row.
  ASSERT_GT(total, 0);
  const std::string overText = std::to_string(total) + " points was scored by Player 1";
  size_t over = BoxIndex("Game Over", &overText);
  size_t write = IndexOf(WriteEffect);
  size_t list = BoxIndex("High Scorers");
  EXPECT_LT(over, write);
  EXPECT_LT(write, list);
  // Anything not found has the index Effects.size(), so the strict chain over < write < list <
  // size proves that all three exist and stand in that order. It also keeps the indexing below in
  // range.
  ASSERT_LT(list, Effects.size());
  std::string listText = nlohmann::json::parse(Effects[list])["box"]["text"];
  EXPECT_NE(listText.find("\n      Player 1      "), std::string::npos);
  EXPECT_TRUE(listText.ends_with(std::to_string(total) + "\n")) << listText;
  EXPECT_EQ(FileBytes(), ImageOf({{"Player 1", int16_t(total)}}));
}

// Another copy of the game saved its scores after this one read the file: this one's save
// keeps them, adding its own totals (and those of an earlier save that failed) to the list as
// it is in the file at the time, under the folder's lock. The lists shown are still this copy's.
TEST_F(Records, ASaveKeepsWhatAnotherCopySavedMeanwhile) {
  WriteFile(ImageOf({{"Old", 90}}));
  Start(1);
  plat::SetFileWriteFault([](const fs::path&, size_t) { return true; });
  SetUpFinishedGame(1, {0, 17}, {"Anna"});
  W->ShowGameOver(); // fails: Anna's 17 waits in memory
  plat::SetFileWriteFault(nullptr);
  WriteFile(ImageOf({{"Old", 90}, {"Dora", 52}, {"Cyril", 41}})); // the other copy's save

  bool lockedWhileWriting = false;
  const fs::path windows = ScoreFile().parent_path();
  // The hook runs as the save opens a file in the folder. A flock belongs to the open file
  // description, so a second open of the folder conflicts even within this process, and LOCK_NB
  // makes it fail with EWOULDBLOCK instead of waiting for ever. Returning 0 lets the open go
  // ahead.
  plat::SetFileOpenFault([&](const fs::path& file) {
    if (file.parent_path() == windows) {
      int fd = ::open(windows.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      lockedWhileWriting = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      ::close(fd);
    }
    return 0;
  });
  SetUpFinishedGame(1, {0, 30}, {"Bert"});
  Effects.clear();
  W->ShowGameOver();
  // The hook refers to locals of this test, so it is removed while they still exist.
  plat::SetFileOpenFault(nullptr);
  EXPECT_TRUE(lockedWhileWriting) << "the file was written without the lock";
  // Bert's 30 comes from this save and Anna's 17 from the failed one, both placed below the other
  // copy's 41.
  EXPECT_EQ(FileBytes(),
            ImageOf({{"Old", 90}, {"Dora", 52}, {"Cyril", 41}, {"Bert", 30}, {"Anna", 17}}));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].Text.find("Dora"), std::string::npos) << "the list shown changed";
  EXPECT_NE(Boxes()[1].Text.find("Bert"), std::string::npos);

  // Saved once, the totals are not entered again by the next save.
  SetUpFinishedGame(1, {0, 5}, {"Emil"});
  W->ShowGameOver();
  EXPECT_EQ(
      FileBytes(),
      ImageOf({{"Old", 90}, {"Dora", 52}, {"Cyril", 41}, {"Bert", 30}, {"Anna", 17}, {"Emil", 5}}));
}

TEST_F(Records, GameOverTextsThroughTheWindow) {
  struct Case {
    int Mode;
    std::vector<int16_t> Totals;
    std::string Text;
  };
  // Totals are indexed by seat. Mode 0 sets the computer against player 1 and lists the player
  // first when they are level; modes 2 and 4 leave seat 0 out. Level players keep seat order, as
  // Bob and Cid do at 180.
  const Case cases[] = {
      {0, {150, 150}, "150\tAnna\n150\tComputer"},
      {2, {0, 150, 200}, "200\tBob\n150\tAnna"},
      {4, {0, 100, 180, 180, 90}, "\n180\tBob\n180\tCid\n100\tAnna\n90\tDee\n"},
  };
  for (const Case& c : cases) {
    SetUpFinishedGame(c.Mode, c.Totals, {"Anna", "Bob", "Cid", "Dee"});
    Effects.clear();
    W->ShowGameOver();
    // Index 0 means that the result box comes before any other effect, the save included.
    EXPECT_EQ(BoxIndex("Game Over", &c.Text), 0u) << c.Text;
  }
  // The standings of the last game stay in the window.
  EXPECT_EQ(W->FinalPlace[1].Seat, 2);
  EXPECT_EQ(W->FinalPlace[2].Seat, 3);
  EXPECT_EQ(W->FinalPlace[3].Seat, 1);
  EXPECT_EQ(W->FinalPlace[4].Seat, 4);
  EXPECT_EQ(W->FinalPlace[4].Score, 90);
}

TEST_F(Records, CurrentTotalsShowsOneBoxPerSeatOnlyDuringAGame) {
  Effects.clear();
  Command(CM_CURRENTTOTALS);
  EXPECT_TRUE(Boxes().empty());

  NewGame(102);
  ClickCup();
  ClickCategory(CatChoice);
  // The dice decide this value, so it is read back from the sheet. It is player 1's one score so
  // far, so the same number must appear as both Choice and Total.
  int choice = W->ScoreSheets[1].Scores[CatChoice];
  Effects.clear();
  Command(CM_CURRENTTOTALS);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].Text.starts_with("Computer's Total\n\n0\tYacht")) << boxes[0].Text;
  EXPECT_TRUE(boxes[1].Text.starts_with("Player 1's Total\n\n0\tYacht")) << boxes[1].Text;
  EXPECT_NE(boxes[1].Text.find("\tOnes\n" + std::to_string(choice) + "\tChoice\n\n" +
                               std::to_string(choice) + "\tTotal\n"),
            std::string::npos);
  for (const auto& b : boxes) EXPECT_EQ(b.Caption, "Current Totals");
  EXPECT_STREQ(W->ReportNames[0], "Computer");
  EXPECT_STREQ(W->ReportNames[1], "Player 1");

  // The scores stay on the sheets, so the flag alone must silence the report.
  W->GameInProgress = 0;
  Effects.clear();
  Command(CM_CURRENTTOTALS);
  EXPECT_TRUE(Boxes().empty());
}

} // namespace
