// The game against a hostile machine: a Windows directory that cannot be written or is missing,
// a disk that fills up or a program that dies while the top-ten file is written, and missing
// sound, music and help files. The game goes on in every case, and the file on disk is always
// a whole table, the old one or the new one.
#include "game_fixture.h"

#include "core/invariants.h"
#include "platform/files/atomic_write.h"
#include "records/topten.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ReliabilityFaults : public GameFixture {
protected:
  void TearDown() override {
    plat::SetFileWriteFault(nullptr);
    plat::SetFileOpenFault(nullptr);
    std::error_code ec;
    fs::permissions(Drive / "WINDOWS", fs::perms::owner_all, ec);
    GameFixture::TearDown();
  }

  fs::path Windows() const { return Drive / "WINDOWS"; }
  fs::path ScoreFile() const { return Windows() / records::TopScoreFileName; }

  // A one-player game from its first roll to its last score, every rule checked on the way.
  void PlayWholeGame() {
    NewGame(101);
    ASSERT_TRUE(W->GameInProgress);
    for (int c = 1; c <= NumCategories; ++c) {
      Click(60, 330);
      ASSERT_EQ(CheckInvariants(*W), "");
      Click(400, RowTop(c) + 5);
      ASSERT_EQ(CheckInvariants(*W), "");
    }
    ASSERT_FALSE(W->GameInProgress) << "the game did not end";
  }

  void PlayWithoutTheFiles(const std::string& stand);

  std::vector<uint8_t> TableImage() const {
    auto image = records::SerialiseTopScores(W->TopScoreTable);
    return {image.begin(), image.end()};
  }
};

// Refuses every write into the Windows directory, as a read-only directory does. The
// permission alone does not stop a process run by root, so the file layer's fault hook says the
// same to it.
void RefuseWritesInto(const fs::path& dir) {
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  plat::SetFileWriteFault([dir](const fs::path& target, size_t) {
    return target.parent_path().lexically_normal() == dir.lexically_normal();
  });
  plat::SetFileOpenFault([dir](const fs::path& file) {
    return file.parent_path().lexically_normal() == dir.lexically_normal() ? EACCES : 0;
  });
}

TEST_F(ReliabilityFaults, AnUnwritableWindowsDirectoryLeavesTheTableInMemoryUntilASaveWorks) {
  struct Case {
    const char* Name;
    bool Missing; // a plain file stands where the directory should be
  };
  for (Case c : {Case{"read-only", false}, Case{"missing", true}}) {
    SCOPED_TRACE(c.Name);
    std::error_code ec;
    fs::remove_all(Drive, ec);
    fs::create_directories(Drive);
    if (c.Missing) {
      std::ofstream(Drive / "WINDOWS") << "not a directory";
    } else {
      fs::create_directories(Windows());
      RefuseWritesInto(Windows());
    }
    Start(1);
    EXPECT_TRUE(SawBox("Cannot write to file", "ERROR"));
    EXPECT_EQ(W->TopScoreTable[1].Score, 0);

    Effects.clear();
    PlayWholeGame();
    int16_t total = W->ScoreSheets[1].Total;
    ASSERT_FALSE(Records("file").empty()) << "the save was not even tried";
    EXPECT_EQ(Records("file").back()["ok"], false);
    EXPECT_FALSE(SawBox("Cannot write to file", "ERROR")) << "a failed save at the end spoke up";
    EXPECT_EQ(W->TopScoreTable[1].Score, total);
    EXPECT_TRUE(SawCaption("High Scorers")) << "the list was not shown";
    EXPECT_FALSE(fs::is_regular_file(ScoreFile()));

    // The machine is mended: the next game's save writes both games.
    plat::SetFileWriteFault(nullptr);
    plat::SetFileOpenFault(nullptr);
    if (c.Missing) {
      fs::remove(Drive / "WINDOWS");
      fs::create_directories(Windows());
    } else {
      fs::permissions(Windows(), fs::perms::owner_all);
    }
    PlayWholeGame();
    EXPECT_EQ(ReadAll(ScoreFile()), TableImage());
    int entries = 0;
    for (int e = 1; e <= 10; ++e) entries += W->TopScoreTable[e].Score > 0;
    EXPECT_EQ(entries, 2);
  }
}

// A read-only Windows directory that holds a writable list: no file can be made beside it, so
// the save rewrites the list in place, and the game's entry is still there at the next start.
TEST_F(ReliabilityFaults, ASaveWithoutRoomForASecondFileStillReachesTheList) {
  const fs::path list = ScoreFile();
  ASSERT_TRUE(fs::is_regular_file(list));
  plat::SetFileOpenFault([list](const fs::path& file) { return file == list ? 0 : EACCES; });
  PlayWholeGame();
  const int16_t total = W->ScoreSheets[1].Total;
  EXPECT_EQ(Records("file").back()["ok"], true);
  EXPECT_EQ(Names(Windows()), std::vector<std::string>{records::TopScoreFileName});
  plat::SetFileOpenFault(nullptr);
  Start(1);
  EXPECT_EQ(W->TopScoreTable[1].Score, total);
}

// The disk fills at any byte of the top-ten file's save: before the first, after it, after the
// first record's name, in the middle, before the last. One table through the whole game, with
// what each layer owns: the file on disk is the old list whole with nothing cut beside it (the
// file layer), the failure is recorded and not spoken, the new list is shown and kept in memory
// (the records), and the game plays on and saves every game once there is room (the window).
TEST_F(ReliabilityFaults, AFullDiskAtAnyByteOfTheSaveKeepsTheOldListAndTheGameGoesOn) {
  PlayWholeGame();
  const std::vector<uint8_t> old = ReadAll(ScoreFile());
  ASSERT_EQ(old.size(), records::TopScoreFileBytes);
  const std::vector<std::string> before = Names(Windows());

  for (size_t offset : {size_t{0}, size_t{1}, size_t{11}, size_t{60}, size_t{120}}) {
    SCOPED_TRACE("the disk fills at byte " + std::to_string(offset));
    std::vector<fs::path> asked;
    plat::SetFileWriteFault([offset, &asked](const fs::path& target, size_t at) {
      asked.push_back(target);
      return target.filename() == records::TopScoreFileName && at >= offset;
    });
    Effects.clear();
    PlayWholeGame();
    plat::SetFileWriteFault(nullptr);
    EXPECT_EQ(ReadAll(ScoreFile()), old) << "the old list was damaged";
    EXPECT_EQ(Names(Windows()), before) << "a cut file was left behind";
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().filename(), records::TopScoreFileName) << "asked about another file";

    ASSERT_FALSE(Records("file").empty()) << "the save was not even tried";
    EXPECT_EQ(Records("file").back()["ok"], false);
    std::vector<std::string> captions;
    for (const ShownBox& b : Boxes()) captions.push_back(b.Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Game Over", "High Scorers"}));
    const int16_t total = W->ScoreSheets[1].Total;
    bool listed = false;
    for (int e = 1; e <= 10; ++e) listed = listed || W->TopScoreTable[e].Score == total;
    EXPECT_TRUE(listed) << "the game's total is not in the list held in memory";
  }
  // Room again: the list with every game since goes to the disk.
  PlayWholeGame();
  EXPECT_EQ(ReadAll(ScoreFile()), TableImage());
  int entries = 0;
  for (int e = 1; e <= 10; ++e) entries += W->TopScoreTable[e].Score > 0;
  EXPECT_EQ(entries, 7);
}

// A FIFO or a folder under the list's name is a file that cannot be written: the start says so,
// as it does for a read-only folder, instead of waiting on the FIFO for ever or reading the
// folder as an empty list whose every save then fails in silence.
TEST_F(ReliabilityFaults, WhatIsNoFileInPlaceOfTheListCannotBeWritten) {
  for (const char* stand : {"fifo", "folder"}) {
    SCOPED_TRACE(stand);
    std::error_code ec;
    fs::remove_all(Drive, ec);
    fs::create_directories(Windows());
    if (std::string(stand) == "fifo") {
      ASSERT_EQ(::mkfifo(ScoreFile().c_str(), 0666), 0);
    } else {
      fs::create_directories(ScoreFile());
    }
    Start(1);
    EXPECT_TRUE(SawBox("Cannot write to file", "ERROR"));
    PlayWholeGame();
    EXPECT_EQ(Records("file").back()["ok"], false);
    EXPECT_EQ(fs::is_fifo(ScoreFile()), std::string(stand) == "fifo");
  }
}

// The program dies in the middle of writing the list (a power cut, a kill): the file on disk is
// the old list or the new one, and the next save still works.
TEST_F(ReliabilityFaults, AProgramThatDiesWhileSavingLeavesAWholeFile) {
  PlayWholeGame();
  const std::vector<uint8_t> old = ReadAll(ScoreFile());
  for (size_t offset : {size_t{0}, size_t{50}, size_t{120}}) {
    SCOPED_TRACE("dies at byte " + std::to_string(offset));
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      plat::SetFileWriteFault([offset](const fs::path& target, size_t at) {
        if (target.filename() == records::TopScoreFileName && at == offset) ::_exit(7);
        return false;
      });
      PlayWholeGame();
      ::_exit(0); // the save never reached the byte
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7) << "the save did not get to the byte";
    std::vector<uint8_t> now = ReadAll(ScoreFile());
    EXPECT_EQ(now, old) << "the list on disk is not the old one";
  }
  // Whatever the dead program left beside the file, the next save replaces the list whole.
  PlayWholeGame();
  EXPECT_EQ(ReadAll(ScoreFile()), TableImage());
  Start(1);
  EXPECT_EQ(TableImage(), ReadAll(ScoreFile())) << "the list does not load back";
}

// The game's own folder without its sound, music and help files, or with FIFOs or folders
// under their names (opening a FIFO would wait for a writer for ever): silence, the two music
// error boxes at the first painting, the help system's own message, and a game that plays to
// its end.
TEST_F(ReliabilityFaults, MissingSoundMusicAndHelpFilesLeaveAPlayableGame) {
  for (const char* stand : {"missing", "fifo", "folder"})
    ASSERT_NO_FATAL_FAILURE(PlayWithoutTheFiles(stand)) << stand;
}

void ReliabilityFaults::PlayWithoutTheFiles(const std::string& stand) {
  const fs::path home = fs::current_path();
  const fs::path empty = Drive.string() + "-empty";
  fs::remove_all(empty);
  fs::create_directories(empty);
  struct Back {
    fs::path Home, Empty;
    ~Back() {
      std::error_code ec;
      fs::current_path(Home, ec);
      fs::remove_all(Empty, ec);
    }
  } back{home, empty};
  for (const char* name : {"creak.wav", "moredice.wav", "rattle2.wav", "rattle1.wav", "pen.wav",
                           "dicecup.wav", "manydice.wav", "onedice.wav", "zelvo.mid", "dm.hlp"}) {
    if (stand == "fifo") {
      ASSERT_EQ(::mkfifo((empty / name).c_str(), 0666), 0);
    } else if (stand == "folder") {
      fs::create_directories(empty / name);
    }
  }
  fs::current_path(empty);
  Start(1);
  EXPECT_EQ(BoxesCaptioned("MCI Error"), 2);
  for (const auto& b : W->SoundBuffers) EXPECT_EQ(b.BytesRead, 0);

  Effects.clear();
  Command(CM_HELP);
  EXPECT_EQ(BoxesCaptioned("Help"), 1) << "the missing help file was not reported";
  PlayWholeGame();
  std::vector<nlohmann::ordered_json> sounds = Records("sound");
  EXPECT_FALSE(sounds.empty()) << "no sound was even asked for";
  for (const auto& e : sounds) {
    if (e.contains("mode")) { EXPECT_EQ(e.value("playable", true), false) << e.dump(); }
  }
  EXPECT_TRUE(SawCaption("Game Over"));
  // "Music on" tries again and says again what the sequencer answers, and the game goes on.
  Effects.clear();
  Command(CM_MUSICOFF);
  Command(CM_MUSICON);
  EXPECT_EQ(BoxesCaptioned("MCI Error"), 2);
  PlayWholeGame();
}

} // namespace
