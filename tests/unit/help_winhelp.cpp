// WinHelp: where it looks for the help file, what it hands the viewer, and the box it shows for a
// file it cannot use; and the game's Help command through it.
#include "game_fixture.h"
#include "platform/backend.h"
#include "platform/files/dosfile.h"
#include "platform/help/winhelp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A host that only notes what reaches it.
class NotingBackend : public plat::Backend {
public:
  // Keeps copies of the arguments of one call, so a test can look at them after WinHelp has
  // returned.
  struct HelpCall {
    std::string HostPath, DosName;
    UINT Command;
    DWORD Data;
  };
  struct Box {
    std::string Text, Caption;
    UINT Type;
  };
  std::vector<HelpCall> Calls;
  std::vector<Box> Boxes;
  // What the viewer is to answer. A test sets it to false to act as a viewer that fails to open.
  bool ViewerAnswer = true;

  void WindowCreated(plat::Window&) override {}
  void WindowDestroyed(plat::Window&) override {}
  void Present(plat::Window&) override {}
  bool PumpEvents(bool) override { return false; }
  int MessageBox(plat::Window*, const std::string& text, const std::string& caption,
                 UINT type) override {
    Boxes.push_back({text, caption, type});
    // Answers at once, so a test that brings up a box does not wait for a user.
    return IDOK;
  }
  void RunDialog(plat::Window*, plat::DialogModel&) override {}
  void SetCursor(const plat::CursorObject*) override {}
  DWORD TickCount() override { return 0; }
  void WaitUntil(DWORD) override {}
  int64_t TimeSeconds() override { return 0; }
  bool WinHelp(plat::Window*, const std::string& hostPath, const std::string& dosName, UINT command,
               DWORD data) override {
    Calls.push_back({hostPath, dosName, command, data});
    return ViewerAnswer;
  }
};

// The least the tests need for a usable file: the signature and one topic.
const char* const GoodHelp = "#dmhelp 1\n#topic contents | Contents\nHello.\n";

// Gives each test a directory tree of its own, with a current directory and a drive C: that has a
// WINDOWS directory, so the two places WinHelp searches can be filled separately.
class WinHelpTest : public ::testing::Test {
public:
  void SetUp() override {
    Old = fs::current_path();
    // The process id and the test name keep tests that run side by side apart.
    Root = fs::temp_directory_path() /
           ("help-winhelp-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    fs::create_directories(Root / "cwd");
    fs::create_directories(Root / "drive_c" / "WINDOWS");
    fs::current_path(Root / "cwd");
    plat::SetDriveCRoot(Root / "drive_c");
    auto b = std::make_unique<NotingBackend>();
    // The pointer is taken before the move, which hands the backend over and leaves b empty.
    Host = b.get();
    plat::SetBackend(std::move(b));
    // The recorder holds this fixture's address, so TearDown has to take it out before the fixture
    // is destroyed.
    plat::SetRecorder([this](const std::string& line) { Effects.push_back(line); });
  }
  void TearDown() override {
    plat::SetRecorder(nullptr);
    plat::SetBackend(nullptr);
    // Goes back first, as the current directory lies inside the tree removed next.
    fs::current_path(Old);
    fs::remove_all(Root);
  }
  void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path Here() { return Root / "cwd" / "dm.hlp"; }
  fs::path Windows() { return Root / "drive_c" / "WINDOWS" / "dm.hlp"; }

  fs::path Old, Root;
  NotingBackend* Host = nullptr;
  std::vector<std::string> Effects;
};

} // namespace

TEST_F(WinHelpTest, ContentsOpensTheFileFoundInTheCurrentDirectory) {
  Write(Here(), GoodHelp);
  Write(Windows(), GoodHelp);
  // Both places hold the file, so this also shows that the current directory comes first.
  EXPECT_EQ(WinHelp(nullptr, "dm.hlp", HELP_CONTENTS, 3), TRUE);
  ASSERT_EQ(Host->Calls.size(), 1u);
  EXPECT_EQ(fs::path(Host->Calls[0].HostPath), Here());
  EXPECT_EQ(Host->Calls[0].DosName, "dm.hlp");
  EXPECT_EQ(Host->Calls[0].Command, HELP_CONTENTS);
  EXPECT_EQ(Host->Calls[0].Data, 3u);
  EXPECT_TRUE(Host->Boxes.empty());
  // The record has the name as the program gave it and the command number, but not the host path,
  // which differs from run to run.
  EXPECT_EQ(Effects, (std::vector<std::string>{"{\"help\":\"dm.hlp\",\"command\":3}"}));
}

TEST_F(WinHelpTest, ABareNameIsLookedForInTheWindowsDirectoryNext) {
  Write(Windows(), GoodHelp);
  // The name is in capitals and the file on disk is not: DOS names are matched without regard to
  // case.
  EXPECT_EQ(WinHelp(nullptr, "DM.HLP", HELP_CONTENTS, 3), TRUE);
  ASSERT_EQ(Host->Calls.size(), 1u);
  EXPECT_EQ(fs::path(Host->Calls[0].HostPath), Windows());

  // A name with a directory is taken as it stands, and not looked for elsewhere.
  Host->Calls.clear();
  // The file gives no topic the number 1, yet the call succeeds: WinHelp passes the number on
  // without looking it up.
  EXPECT_EQ(WinHelp(nullptr, "C:\\WINDOWS\\dm.hlp", HELP_CONTEXT, 1), TRUE);
  ASSERT_EQ(Host->Calls.size(), 1u);
  EXPECT_EQ(Host->Calls[0].Command, HELP_CONTEXT);
  // A usable dm.hlp is in the Windows directory, but the full path rules out looking there.
  EXPECT_EQ(WinHelp(nullptr, "C:\\elsewhere\\dm.hlp", HELP_CONTENTS, 3), FALSE);
}

TEST_F(WinHelpTest, AFileThatCannotBeShownGivesTheViewersBoxAndFalse) {
  struct Case {
    const char* Name;
    const char* File;                       // the name asked for
    std::function<void(WinHelpTest&)> Make; // what is on disk
  };
  const Case cases[] = {
      {"missing", "dm.hlp", [](WinHelpTest&) {}},
      {"not a help file", "dm.hlp", [](WinHelpTest& t) { t.Write(t.Here(), "MZ\x90\x00garbage"); }},
      {"no topics", "dm.hlp", [](WinHelpTest& t) { t.Write(t.Here(), "#dmhelp 1\n"); }},
      {"a directory", "dm.hlp", [](WinHelpTest&) { fs::create_directories("dm.hlp"); }},
      {"a name DOS refuses", "dm?.hlp", [](WinHelpTest&) {}},
      {"another drive", "D:\\dm.hlp", [](WinHelpTest&) {}},
      {"no name", "", [](WinHelpTest&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears what the case before left; remove_all takes the file and the directory alike.
    fs::remove_all(Here());
    c.Make(*this);
    Host->Boxes.clear();
    Host->Calls.clear();
    EXPECT_EQ(WinHelp(nullptr, c.File, HELP_CONTENTS, 3), FALSE);
    // The file is judged before the viewer is called, so the viewer never sees an unusable one.
    EXPECT_TRUE(Host->Calls.empty());
    ASSERT_EQ(Host->Boxes.size(), 1u);
    EXPECT_EQ(Host->Boxes[0].Caption, "Help");
    EXPECT_EQ(Host->Boxes[0].Type, MB_OK | MB_ICONEXCLAMATION);
    // The box quotes the name exactly as it was asked for, so the case without a name shows an
    // empty pair of quotes.
    EXPECT_NE(Host->Boxes[0].Text.find(std::string("\"") + c.File + "\""), std::string::npos);
  }
  fs::remove_all(Here());
  // A null name is answered with FALSE like an unusable file.
  EXPECT_EQ(WinHelp(nullptr, nullptr, HELP_CONTENTS, 3), FALSE);
}

TEST_F(WinHelpTest, QuitReachesTheViewerEvenWithoutAFile) {
  // No file was written in this test. Quitting needs none, so the search is skipped and the host
  // path stays empty.
  EXPECT_EQ(WinHelp(nullptr, "dm.hlp", HELP_QUIT, 2), TRUE);
  ASSERT_EQ(Host->Calls.size(), 1u);
  EXPECT_EQ(Host->Calls[0].Command, HELP_QUIT);
  EXPECT_EQ(Host->Calls[0].HostPath, "");
  EXPECT_TRUE(Host->Boxes.empty());
  EXPECT_EQ(Effects, (std::vector<std::string>{"{\"help\":\"dm.hlp\",\"command\":2}"}));
}

TEST_F(WinHelpTest, AViewerThatFailsMakesWinHelpAnswerFalse) {
  Write(Here(), GoodHelp);
  Host->ViewerAnswer = false;
  EXPECT_EQ(WinHelp(nullptr, "dm.hlp", HELP_CONTENTS, 3), FALSE);
  // The viewer was called once, so the FALSE is its own answer and not a file that was not found.
  EXPECT_EQ(Host->Calls.size(), 1u);
}

// The game's Help command on the headless backend, with the shipped dm.hlp (the tests run in
// the distribution medium) and then from a directory without it.
class GameHelpTest : public GameFixture {};

TEST_F(GameHelpTest, HelpCommandOpensTheContentsOrShowsTheHelpSystemsBox) {
  ASSERT_TRUE(fs::exists("dm.hlp")) << "run in the distribution medium";
  // Drops what the start of the game recorded, so that only the command's effects are compared.
  Effects.clear();
  Command(CM_HELP);
  EXPECT_EQ(Effects, (std::vector<std::string>{"{\"help\":\"dm.hlp\",\"command\":3}"}));

  fs::path dist = fs::current_path();
  fs::create_directories(Drive / "empty");
  fs::current_path(Drive / "empty");
  Effects.clear();
  Command(CM_HELP);
  // Goes back before the assertions: a failed ASSERT leaves the function at once, and later tests
  // would run in the wrong directory.
  fs::current_path(dist);
  // The request is recorded first, and then the box that tells the player it failed.
  ASSERT_EQ(Effects.size(), 2u);
  EXPECT_EQ(Effects[0], "{\"help\":\"dm.hlp\",\"command\":3}");
  EXPECT_NE(Effects[1].find("\"caption\":\"Help\""), std::string::npos);
  EXPECT_NE(Effects[1].find("Cannot open the help file"), std::string::npos);
  EXPECT_TRUE(IsWindow(W->GetHandle())); // the game goes on
}
