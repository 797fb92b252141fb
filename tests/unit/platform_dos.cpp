// DOS paths on the host: the drive map, what DOS refuses, and names found without regard to case;
// and the byte order of the numbers in the files.
#include "platform/files/byte_order.h"
#include "platform/files/dosfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DosPaths : public ::testing::Test {
protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("dm-dos-" + std::to_string(::getpid())) / "drive_c";
    fs::remove_all(Root.parent_path());
    plat::SetDriveCRoot(Root);
  }
  void TearDown() override { fs::remove_all(Root.parent_path()); }
  fs::path Root;
};

TEST_F(DosPaths, MapOntoTheDriveOrTheWorkingDirectory) {
  struct Case {
    const char* Dos;
    std::optional<fs::path> Host; // relative to Root, or to the working directory when bare
    bool Bare;
  } const cases[] = {
      {"C:\\WINDOWS\\dmkel30a.dat", fs::path("WINDOWS") / "dmkel30a.dat", false},
      {"c:\\dicemr\\", fs::path("dicemr"), false},
      {"\\dicemr\\sub\\x.txt", fs::path("dicemr") / "sub" / "x.txt", false},
      {"C:\\..\\..\\etc\\passwd", fs::path("etc") / "passwd", false}, // ".." stops at the root
      {"C:\\a\\.\\b\\..\\c", fs::path("a") / "c", false},
      {"C:dicemr\\..\\..\\x", fs::path("x"), false}, // drive-relative: the same root
      {"zelvo.mid", fs::path("zelvo.mid"), true},
      {"D:\\x", std::nullopt, false},
      {"C:\\a*b", std::nullopt, false},
      {"C:\\a\"b", std::nullopt, false},
      {"C:\\x|y", std::nullopt, false},
      {"C:\\dir\\a:b", std::nullopt, false},
      {"C:\\bad\x01name", std::nullopt, false},
  };
  for (const Case& c : cases) {
    auto mapped = plat::MapDosPath(c.Dos);
    if (!c.Host) {
      EXPECT_FALSE(mapped) << c.Dos;
      continue;
    }
    ASSERT_TRUE(mapped) << c.Dos;
    fs::path want = (c.Bare ? fs::current_path() : Root) / *c.Host;
    EXPECT_EQ(mapped->lexically_normal(), want.lexically_normal()) << c.Dos;
  }
}

// Where drive C: is when no folder is given on the command line: the variables, of which a
// relative one is ignored (it would be taken from wherever the program was started), then the
// home. The home's own fallback, the password database, is left to the test that runs the
// programs as other users, so that this one creates nothing in this user's real home.
TEST_F(DosPaths, DriveCComesFromAbsoluteVariablesOnly) {
  const fs::path t = Root.parent_path();
  struct Saved {
    const char* Name;
    std::optional<std::string> Value;
  };
  std::vector<Saved> saved;
  for (const char* v : {"DICEMERE_DRIVE_C", "XDG_DATA_HOME", "HOME"}) {
    const char* old = std::getenv(v);
    saved.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
  }
  auto set = [](const char* name, const std::string& value) {
    if (value == "-")
      unsetenv(name);
    else
      setenv(name, value.c_str(), 1);
  };
  struct Env {
    std::string Drive, Xdg, Home; // "-": unset
    fs::path Want;
  } const envs[] = {
      {(t / "abs").string(), (t / "xdg").string(), (t / "home").string(), t / "abs"},
      {"relative/drive", (t / "xdg").string(), (t / "home").string(),
       t / "xdg" / "dicemere" / "drive_c"},
      {"-", "relative/data", (t / "home").string(),
       t / "home" / ".local" / "share" / "dicemere" / "drive_c"},
      {"", "", (t / "home").string(), t / "home" / ".local" / "share" / "dicemere" / "drive_c"},
  };
  plat::SetDriveCRoot({});
  for (const Env& e : envs) {
    SCOPED_TRACE(e.Drive + " | " + e.Xdg + " | " + e.Home);
    set("DICEMERE_DRIVE_C", e.Drive);
    set("XDG_DATA_HOME", e.Xdg);
    set("HOME", e.Home);
    auto mapped = plat::MapDosPath("C:\\WINDOWS");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(*mapped, e.Want / "WINDOWS");
    EXPECT_TRUE(fs::is_directory(e.Want)) << "the drive's folder was not made";
  }
  for (const Saved& v : saved) {
    if (v.Value)
      setenv(v.Name, v.Value->c_str(), 1);
    else
      unsetenv(v.Name);
  }
  plat::SetDriveCRoot(Root);
}

TEST_F(DosPaths, FindExistingNamesWithoutRegardToCase) {
  fs::create_directories(Root / "Windows");
  std::ofstream(Root / "Windows" / "DMKEL30A.DAT") << "x";
  auto mapped = plat::MapDosPath("C:\\WINDOWS\\dmkel30a.dat");
  ASSERT_TRUE(mapped);
  EXPECT_EQ(*mapped, Root / "Windows" / "DMKEL30A.DAT");
}

TEST_F(DosPaths, TheDriveAndTheWindowsDirectoryExistOnFirstUse) {
  char dir[300];
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  EXPECT_EQ(std::string(dir, n), "C:\\WINDOWS");
  EXPECT_TRUE(fs::is_directory(Root / "WINDOWS"));
  // Too small a buffer: the size needed, nothing written.
  char small[4] = "abc";
  EXPECT_EQ(GetWindowsDirectory(small, sizeof small), 11u);
  EXPECT_STREQ(small, "abc");
}

TEST_F(DosPaths, ReadingRemembersWhichFileFilledABufferUntilTheNextRead) {
  std::ofstream(fs::current_path() / "dm-dos-test.bin", std::ios::binary) << "RIFF1234";
  char buffer[16] = {}, other[16] = {};
  auto read = [&](char* into) {
    HFILE f = _lopen("dm-dos-test.bin", OF_READ);
    EXPECT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_hread(f, into, 16), 8);
    _lclose(f);
  };
  read(buffer);
  EXPECT_EQ(plat::TakeReadOrigin(other), ""); // the read went elsewhere
  EXPECT_EQ(plat::TakeReadOrigin(buffer), "dm-dos-test.bin");
  EXPECT_EQ(plat::TakeReadOrigin(buffer), ""); // taken: a later owner of the block gets nothing
  // The next read, even one that fails, forgets the one before.
  read(buffer);
  EXPECT_EQ(_hread(HFILE_ERROR, other, sizeof other), -1);
  EXPECT_EQ(plat::TakeReadOrigin(buffer), "");
  EXPECT_EQ(_lopen("no-such-file.wav", OF_READ), HFILE_ERROR);
  fs::remove(fs::current_path() / "dm-dos-test.bin");
}

// Every file format of this system stores numbers low byte first; MIDI lengths high byte first.
TEST(ByteOrder, NumbersAreReadAndWrittenInTheFilesOrder) {
  const std::vector<uint8_t> bytes = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF};
  EXPECT_EQ(plat::Le16(bytes.data()), 0x5678u);
  EXPECT_EQ(plat::Le16(bytes.data() + 4), 0xFFFEu);
  EXPECT_EQ(plat::Le32(bytes.data()), 0x12345678u);
  EXPECT_EQ(plat::Be32(bytes.data()), 0x78563412u);

  std::vector<uint8_t> appended;
  plat::AppendLe32(appended, 0x12345678u);
  plat::AppendLe16(appended, 0xFFFE);
  EXPECT_EQ(appended, bytes);

  std::vector<uint8_t> set(6, 0);
  plat::SetLe32(set.data(), 0x12345678u);
  plat::SetLe16(set.data() + 4, 0xFFFE);
  EXPECT_EQ(set, bytes);
}

} // namespace
