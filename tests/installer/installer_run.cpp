// The whole installer on the headless backend: the destination dialog, the folders and files it
// makes on drive C:, the messages it shows, the window's progress bar, and the menu entries of
// the program group.
#include "installer/install_main.h"
#include "installer/install_window.h"
#include "installer/progress.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/headless_entry.h"
#include "platform/dde/progman.h"
#include "platform/files/atomic_write.h"
#include "platform/files/dosfile.h"
#include "platform/res/resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const Medium[] = {"install.exe", "dm.exe", "dm.hlp", "zelvo.mid", "cup.wav",
                              "dicecup.wav", "manydice.wav", "moredice.wav", "onedice.wav",
                              "pen.wav", "rattle1.wav", "rattle2.wav", "uninstal.txt", "readme.bat",
                              "readme.txt",
                              // the game's fonts and its rendered piece, copied after the fifteen
                              "LiberationSerif-BoldItalic.ttf", "LiberationSans-Bold.ttf",
                              "LiberationSans-Regular.ttf", "zelvo.ogg"};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class InstallerRun : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "dm-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    Root = tmpl;
    fs::create_directories(Root / "medium");
    fs::create_directories(Root / "c");
    // The medium as the build made it, where the build made it; stand-ins for the rest.
    for (const char* name : Medium) {
      fs::path built = fs::path(DM_DIST_DIR) / name;
      if (fs::exists(built))
        fs::copy_file(built, Root / "medium" / name);
      else
        std::ofstream(Root / "medium" / name) << "the file " << name << " of the medium\n";
    }
    OldCwd = fs::current_path();
    fs::current_path(Root / "medium");
    plat::SetDriveCRoot(Root / "c");
    SetEnv("XDG_DATA_HOME", (Root / "data").string());
    SetEnv("XDG_CONFIG_HOME", (Root / "config").string());
  }
  void TearDown() override {
    plat::SetFileWriteFault(nullptr);
    fs::current_path(OldCwd);
    for (auto& [k, v] : SavedEnv) {
      if (v)
        setenv(k.c_str(), v->c_str(), 1);
      else
        unsetenv(k.c_str());
    }
    plat::progman::ForgetRegistrations();
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  void SetEnv(const std::string& k, const std::string& v) {
    if (!SavedEnv.count(k)) {
      const char* old = std::getenv(k.c_str());
      SavedEnv[k] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(k.c_str(), v.c_str(), 1);
  }

  // Runs the installer with the dialog ended as given (a value typed into it, or cancelled).
  // Keeps the effects it recorded and the last pixels of its window.
  void Install(std::optional<std::string> typed, int result = IDOK) {
    Effects.clear();
    plat::ResetMessageQueue();
    plat::HeadlessBackend& backend = plat::InstallHeadlessBackend(0);
    backend.SetScript(nullptr);
    backend.QueueDialog({result, std::move(typed)});
    for (auto& again : Retyped) backend.QueueDialog({IDOK, again});
    Retyped.clear();
    plat::SetRecorder([this](const std::string& line) { Effects.push_back(line); });
    {
      TInstallApp app;
      PrepareInstaller(app);
      Status = app.Run();
      auto* w = dynamic_cast<TInstallWindow*>(app.GetMainWindow());
      ASSERT_NE(w, nullptr);
      ASSERT_NE(w->GetHandle(), nullptr);
      Pixels = w->GetHandle()->Client;
      DestPath = w->DestPath;
    }
    plat::SetRecorder(nullptr);
  }

  // A box shown, as its text and caption.
  using BoxSeen = std::pair<std::string, std::string>;
  std::vector<BoxSeen> Boxes() const {
    std::vector<BoxSeen> v;
    for (const auto& line : Effects) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e.contains("box")) v.emplace_back(e["box"]["text"], e["box"]["caption"]);
    }
    return v;
  }
  // The program manager's commands the installer sent, as carried out or refused.
  struct Execute {
    std::string Command;
    bool Done;
    bool operator==(const Execute&) const = default;
  };
  std::vector<Execute> Executed() const {
    std::vector<Execute> v;
    for (const auto& line : Effects) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e.contains("dde") && e["dde"].contains("execute"))
        v.push_back({e["dde"]["execute"], e["dde"]["done"]});
    }
    return v;
  }
  // The files the installer tried to expand from the medium, attempt by attempt.
  std::vector<std::string> CopiedFrom() const {
    std::vector<std::string> v;
    for (const auto& line : Effects) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e.contains("lzcopy")) v.push_back(e["lzcopy"]["from"]);
    }
    return v;
  }
  bool Recorded(const std::string& part) const {
    for (const auto& e : Effects)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> FilesIn(const fs::path& dir) const {
    std::vector<std::string> v;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file()) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> v(std::begin(Medium), std::end(Medium));
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<std::string> MenuEntries() const { return FilesIn(Root / "data/applications"); }

  static BoxSeen Box(const std::string& text, const std::string& caption) {
    return {text, caption};
  }

  fs::path Root, OldCwd;
  std::map<std::string, std::optional<std::string>> SavedEnv;
  std::vector<std::string> Effects;
  plat::Framebuffer Pixels;
  std::string DestPath;
  int Status = -1;
  std::vector<std::optional<std::string>> Retyped; // the dialog's answers when it asks again
  const BoxSeen Completed = Box("Installation completed.\n", "");
  const BoxSeen CannotCreate = Box("Can't create destination file\n"
                                   "There may be insufficient space to create the\n"
                                   "desination file.  Make sure enough space\n"
                                   " is available and re-install.\n",
                                   "Error");
};

TEST_F(InstallerRun, EnterInstallsEverythingIntoTheDefaultFolderAndMakesTheGroup) {
  Install(std::nullopt);
  EXPECT_EQ(Status, 0);
  EXPECT_EQ(DestPath, "C:\\dicemr");
  fs::path dest = Root / "c/dicemr";
  EXPECT_EQ(FilesIn(dest), AllFiles());
  // The texts were expanded from the medium's compressed copies into what the sources say.
  for (const char* text : {"readme.txt", "uninstal.txt", "readme.bat"})
    EXPECT_EQ(ReadAll(dest / text), ReadAll(fs::path(DM_SOURCE_DIR) / "resources/installer" / text))
        << text;
  EXPECT_EQ(ReadAll(dest / "install.exe"), ReadAll(Root / "medium/install.exe"));
  EXPECT_EQ(access((dest / "dm.exe").c_str(), X_OK), 0);
  EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Completed});
  EXPECT_EQ(MenuEntries(), (std::vector<std::string>{"progman-dicemere-dicemere.desktop",
                                                     "progman-dicemere-help.desktop"}));
  // The game's icon at every size it was drawn at, each in its folder of the icon theme.
  for (const char* size : {"16x16", "24x24", "32x32", "48x48", "64x64", "128x128"})
    EXPECT_TRUE(fs::exists(Root / "data/icons/hicolor" / size / "apps/dicemere.png")) << size;
  // The Help item shows the help viewer's own icon, and names the viewer's own window class.
  const std::string help = ReadAll(Root / "data/applications/progman-dicemere-help.desktop");
  EXPECT_NE(help.find("\nIcon=dicemere-help\n"), std::string::npos) << help;
  EXPECT_NE(help.find("\nStartupWMClass=io.github.dicemere.Dicemere.Help\n"), std::string::npos);
  for (const char* size : {"16x16", "32x32", "48x48", "256x256"})
    EXPECT_TRUE(fs::exists(Root / "data/icons/hicolor" / size / "apps/dicemere-help.png")) << size;

  // The window after the last file: both pictures, and the bar filled up to row 80.
  ASSERT_GT(Pixels.Width, 40);
  const uint32_t red = 0xFF0000, white = 0xFFFFFF, blue = 0x0000FF;
  EXPECT_EQ(Pixels.At(34, 80) & 0xFFFFFF, red);
  EXPECT_EQ(Pixels.At(34, 259) & 0xFFFFFF, red);
  EXPECT_EQ(Pixels.At(34, 79) & 0xFFFFFF, white); // the tube's inside above the bar
  EXPECT_EQ(Pixels.At(29, 150) & 0xFFFFFF, red);
  EXPECT_EQ(Pixels.At(39, 150) & 0xFFFFFF, red);
  EXPECT_NE(Pixels.At(40, 150) & 0xFFFFFF, red);
  EXPECT_EQ(Pixels.At(5, 5) & 0xFFFFFF, blue);
}

TEST_F(InstallerRun, TheProgressBarEndsAtRow80) {
  float level = ProgressStart;
  int16_t top = static_cast<int16_t>(level);
  float step = ProgressStepFor(15);
  std::vector<int> tops;
  for (int i = 0; i < 15; ++i) {
    AdvanceProgress(level, top, step);
    tops.push_back(ProgressBarTop(top));
  }
  EXPECT_FLOAT_EQ(level, 24.99998f);
  EXPECT_EQ(tops.front(), 248);
  EXPECT_EQ(tops.back(), 80); // not 81: the float steps fall just short of 25
}

TEST_F(InstallerRun, DestinationsMakeTheirFoldersLevelByLevel) {
  struct Case {
    const char* typed;
    const char* dest;  // what DestPath holds after the copying
    const char* where; // the folder under drive C: that receives the files
  };
  for (const Case& c : {Case{"C:\\games\\dice\\", "C:\\games\\dice", "games/dice"},
                        Case{"C:\\one\\two\\three", "C:\\one\\two\\three", "one/two/three"},
                        Case{"\\top\\dm", "\\top\\dm", "top/dm"}, Case{"", "", ""}}) {
    SCOPED_TRACE(c.typed);
    fs::remove_all(Root / "c");
    fs::remove_all(Root / "data");
    fs::create_directories(Root / "c");
    Install(std::string(c.typed));
    EXPECT_EQ(DestPath, c.dest);
    EXPECT_EQ(FilesIn(Root / "c" / c.where), AllFiles());
    EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Completed});
    // The item's paths have one backslash before the file name.
    std::string program = std::string(c.dest) + "\\dm.exe";
    const Execute group{"[CreateGroup(\"Dicemere\")][AddItem(\"" + program + "\",\"Dicemere\",\"" +
                            program + "\")]",
                        true};
    const auto executed = Executed();
    EXPECT_NE(std::find(executed.begin(), executed.end(), group), executed.end());
    EXPECT_EQ(MenuEntries().size(), 2u);
  }
}

// The box takes 27 characters when they fit in its width; wider letters fill it sooner, as the
// box does not scroll.
TEST_F(InstallerRun, TheEditBoxTakesTwentySevenCharactersThatFitIt) {
  Install("C:\\" + std::string(30, 'i'));
  EXPECT_EQ(DestPath, "C:\\" + std::string(24, 'i'));
  EXPECT_EQ(FilesIn(Root / "c" / std::string(24, 'i')), AllFiles());
  Install(std::string("C:\\abcdefghijklmnopqrstuvwxyz0123456789"));
  EXPECT_EQ(DestPath, "C:\\abcdefghijklmnopqrst");
}

TEST_F(InstallerRun, ACancelledDialogInstallsNothing) {
  Install(std::nullopt, IDCANCEL);
  EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Box("Program not installed", "Exit")});
  EXPECT_TRUE(fs::is_empty(Root / "c"));
  EXPECT_FALSE(fs::exists(Root / "data"));
  EXPECT_FALSE(Recorded("lzcopy"));
}

TEST_F(InstallerRun, AMissingSourceStopsTheCopyingWithoutAGroup) {
  fs::remove(Root / "medium/zelvo.mid");
  Install(std::nullopt);
  EXPECT_EQ(FilesIn(Root / "c/dicemr"),
            (std::vector<std::string>{"dm.exe", "dm.hlp", "install.exe"}));
  EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Box("Can't find source file", "zelvo.mid")});
  EXPECT_EQ(Status, FailedInstallation);
  EXPECT_FALSE(Recorded("\"dde\""));
  EXPECT_FALSE(fs::exists(Root / "data/applications"));
}

TEST_F(InstallerRun, ADestinationThatCannotBeMadeIsReported) {
  // A file where the folder should be (as root, permissions would not stop the copy), and a
  // name DOS refuses.
  for (const char* typed : {"C:\\dicemr", "C:\\dice*mr"}) {
    SCOPED_TRACE(typed);
    std::ofstream(Root / "c/dicemr") << "in the way";
    Install(std::string(typed));
    EXPECT_EQ(Boxes(), std::vector<BoxSeen>{CannotCreate});
    EXPECT_FALSE(Recorded("\"dde\""));
    EXPECT_EQ(Status, FailedInstallation);
  }
}

TEST_F(InstallerRun, AFullDiskIsReportedAndLeavesNoCutFile) {
  // The disk fills up half-way through the help file: on a fresh folder, and over a whole
  // installation, whose copy stays as it was.
  for (bool before : {false, true}) {
    SCOPED_TRACE(before ? "over an installation" : "fresh");
    fs::remove_all(Root / "c");
    fs::create_directories(Root / "c");
    if (before) Install(std::nullopt);
    // Asked for every byte written, the programs' megabytes among them: the name is matched as
    // text, which costs a fraction of taking the path apart.
    plat::SetFileWriteFault([](const fs::path& p, size_t offset) {
      return offset >= 100 && p.native().ends_with("/dm.hlp");
    });
    Install(std::nullopt);
    plat::SetFileWriteFault(nullptr);
    EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Box("There is insufficient space to create the\n"
                                                "destination file.  Make sure enough space\n"
                                                "is available and re-install.\n",
                                                "Error")});
    EXPECT_FALSE(Recorded("\"dde\""));
    if (before) {
      EXPECT_EQ(FilesIn(Root / "c/dicemr"), AllFiles());
      EXPECT_EQ(ReadAll(Root / "c/dicemr/dm.hlp"), ReadAll(Root / "medium/dm.hlp"));
    } else {
      EXPECT_EQ(FilesIn(Root / "c/dicemr"), (std::vector<std::string>{"dm.exe", "install.exe"}));
    }
  }
}

TEST_F(InstallerRun, InstallingIntoTheFolderCopiedFromKeepsEveryFile) {
  // The installed copy run again from its own folder with Enter, and "." typed on the medium.
  Install(std::nullopt);
  struct Case {
    const char* Name;
    fs::path From;
    std::optional<std::string> Typed;
  };
  for (const Case& c : {Case{"installed copy", Root / "c/dicemr", std::nullopt},
                        Case{"the medium itself", Root / "medium", std::string(".")}}) {
    SCOPED_TRACE(c.Name);
    std::map<std::string, std::string> before;
    for (const auto& name : FilesIn(c.From)) before[name] = ReadAll(c.From / name);
    fs::current_path(c.From);
    Install(c.Typed);
    EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Completed});
    for (const auto& [name, bytes] : before) {
      EXPECT_FALSE(bytes.empty()) << name;
      EXPECT_EQ(ReadAll(c.From / name), bytes) << name;
    }
    EXPECT_EQ(FilesIn(c.From).size(), before.size()) << "no file was added or left behind";
  }
}

TEST_F(InstallerRun, ALetterOutsideAsciiNamesTheFolderAndTheMenuItems) {
  // The dialog's text is 8-bit: the 0xFC of C:\Würfel is a u with umlaut, and the host's name
  // of the folder is UTF-8.
  Install(std::string("C:\\W\xFCrfel"));
  const fs::path dest = Root / "c" / "W\xC3\xBCrfel";
  EXPECT_EQ(FilesIn(dest), AllFiles());
  EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Completed});
  ASSERT_EQ(MenuEntries().size(), 2u);
  std::string entry = ReadAll(Root / "data/applications/progman-dicemere-dicemere.desktop");
  EXPECT_NE(entry.find("Path=" + dest.string() + "\n"), std::string::npos) << entry;
}

TEST_F(InstallerRun, AGroupThatCannotBeMadeIsReportedAsSuch) {
  // A folder, with something in it, in the way of the game's menu entry.
  fs::create_directories(Root / "data/applications/progman-dicemere-dicemere.desktop/x");
  Install(std::nullopt);
  EXPECT_EQ(FilesIn(Root / "c/dicemr"), AllFiles());
  EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Box("The files are installed, but the program group\n"
                                              "could not be made.",
                                              "error")});
  EXPECT_EQ(Status, FailedInstallation);
}

TEST_F(InstallerRun, AFolderWithAPercentSignIsRefusedAndTheDialogAsksAgain) {
  Retyped = {std::string("C:\\games")};
  Install(std::string("C:\\50%dice"));
  EXPECT_EQ(Boxes(), (std::vector<BoxSeen>{Box("The menu cannot start the game from a folder\n"
                                               "whose name has a % sign.  Please choose\n"
                                               "another folder.",
                                               "Install"),
                                           Completed}));
  EXPECT_FALSE(fs::exists(Root / "c/50%dice"));
  EXPECT_EQ(FilesIn(Root / "c/games"), AllFiles());
}

TEST_F(InstallerRun, ADamagedSourceIsTriedThreeTimesThenReported) {
  std::string packed = ReadAll(Root / "medium/readme.txt");
  if (packed.rfind("SZDD", 0) != 0) GTEST_SKIP() << "the medium's readme.txt is not compressed";
  std::ofstream(Root / "medium/readme.txt", std::ios::binary)
      << packed.substr(0, packed.size() / 2);
  Install(std::nullopt);
  const auto from = CopiedFrom();
  EXPECT_EQ(std::count(from.begin(), from.end(), "readme.txt"), 3);
  EXPECT_EQ(Boxes(), std::vector<BoxSeen>{Box("Can't read source file", "readme.txt")});
  EXPECT_EQ(Status, FailedInstallation);
  EXPECT_FALSE(fs::exists(Root / "c/dicemr/readme.txt"));
}

TEST_F(InstallerRun, ASecondInstallationReplacesTheItems) {
  Install(std::nullopt);
  auto refused = [&] {
    const auto executed = Executed();
    return std::count_if(executed.begin(), executed.end(),
                         [](const Execute& x) { return !x.Done; });
  };
  EXPECT_GT(refused(), 0); // nothing to delete the first time
  Install(std::nullopt);
  EXPECT_EQ(refused(), 0);
  EXPECT_EQ(MenuEntries(), (std::vector<std::string>{"progman-dicemere-dicemere.desktop",
                                                     "progman-dicemere-help.desktop"}));
}

TEST_F(InstallerRun, WithoutAProgramManagerTheFilesAreStillInstalled) {
  std::ofstream(Root / "blocker") << "a file, not a folder";
  SetEnv("XDG_DATA_HOME", (Root / "blocker").string());
  Install(std::nullopt);
  EXPECT_EQ(Boxes(),
            (std::vector<BoxSeen>{Box("Cannot connect with Program Manager", "error"), Completed}));
  EXPECT_EQ(FilesIn(Root / "c/dicemr"), AllFiles());
  EXPECT_EQ(Status, FailedInstallation) << "no menu entry, yet a success";
}

} // namespace
