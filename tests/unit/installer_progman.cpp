// The program manager stand-in: its command language, the desktop entries it writes (checked by
// desktop-file-validate and by reading the Exec line back by the format's own rules), and the
// DDE client calls that reach it.
#include "platform/dde/ddeml.h"
#include "platform/dde/progman.h"
#include "platform/files/dosfile.h"
#include "platform/win/window_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using plat::progman::Command;
using plat::progman::ParseCommands;

namespace {

TEST(ProgmanParser, ReadsTheCommandsTheInstallerSends) {
  // The adjacent raw strings join into one text: the first piece ends after the comma behind
  // "Dicemere", and the second supplies AddItem's third argument. Raw strings keep each backslash
  // of the DOS paths single.
  auto c = ParseCommands(R"([CreateGroup("Dicemere")][AddItem("C:\dicemr\dm.exe","Dicemere",)"
                         R"("C:\dicemr\dm.exe")][DeleteItem("x")][Reload()])");
  ASSERT_TRUE(c);
  // Empty parentheses give no arguments at all, not one empty argument, so Reload's list is empty.
  std::vector<Command> want = {
      {"CreateGroup", {"Dicemere"}},
      {"AddItem", {R"(C:\dicemr\dm.exe)", "Dicemere", R"(C:\dicemr\dm.exe)"}},
      {"DeleteItem", {"x"}},
      {"Reload", {}}};
  EXPECT_EQ(*c, want);
  // Brackets, commas and parentheses inside quotes are part of the argument.
  c = ParseCommands(R"([AddItem("a)],[b","")])");
  ASSERT_TRUE(c);
  // A quoted empty string does count: the result is two arguments, the second of them "".
  EXPECT_EQ((*c)[0].Args, (std::vector<std::string>{"a)],[b", ""}));
}

TEST(ProgmanParser, RefusesEverythingElse) {
  // The grammar has no slack: a blank after a comma, before a closing bracket or ahead of the
  // first command is refused, and so are an empty [], a doubled quote, a comma with nothing beside
  // it and text after the last bracket.
  for (const char* bad : {"", " ", R"([CreateGroup(Dicemere)])", R"([CreateGroup("a", "b")])",
                          R"([CreateGroup("a") ])", R"( [CreateGroup("a")])",
                          R"([CreateGroup("a")][])", R"([CreateGroup("a"))", R"(CreateGroup("a"))",
                          R"([("a")])", R"([A("a""b")])", R"([A("a",)])", R"([A(,"a")])",
                          R"([A("unterminated)])", R"([A "a"])", R"([A("a")]x)", "[A]"}) {
    SCOPED_TRACE(bad);
    // Declared inside the loop, so a reason left by one bad text cannot pass for the next one's.
    std::string why;
    EXPECT_FALSE(ParseCommands(bad, &why));
    EXPECT_FALSE(why.empty());
  }
}

// Reads an Exec value back as a launcher does: the string escapes first, then the quoting of
// the arguments, then %% to %.
std::vector<std::string> ReadExec(const std::string& value) {
  std::string s;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept as it stands.
    if (value[i] == '\\' && i + 1 < value.size()) {
      char n = value[++i];
      // An escape without a meaning of its own yields its second character. A backslash in a path
      // is thus written as four: this pass turns four into two, and the pass over quoted arguments
      // turns two into one.
      s += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
    } else {
      s += value[i];
    }
  }
  std::vector<std::string> args;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    std::string a;
    if (s[i] == '"') {
      // Within quotes a backslash takes the next character literally, so an escaped quote does not
      // end the argument. The loop stops on the closing quote, which the step after it skips;
      // without a closing quote, i passes the end and the outer loop finishes.
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        a += s[i];
      }
      ++i;
    } else {
      while (i < s.size() && s[i] != ' ') a += s[i++];
    }
    // Percent signs come last, on the unquoted text: 100%% becomes 100%, while a single % stays.
    std::string b;
    for (size_t k = 0; k < a.size(); ++k) {
      b += a[k];
      if (a[k] == '%' && k + 1 < a.size() && a[k + 1] == '%') ++k;
    }
    args.push_back(b);
  }
  return args;
}

TEST(ProgmanExec, QuotingSurvivesEveryCharacterAPathMayHold) {
  for (const std::string arg :
       {"/plain/path", "/with space/dm.exe", R"(/q"uote)", "/$HOME/x", "/`id`/x", R"(/back\slash)",
        "/100%/x", "/semi;colon&amp|pipe", "/\xC3\xA9t\xC3\xA9"}) {
    SCOPED_TRACE(arg);
    auto q = plat::progman::QuoteExecArgument(arg);
    ASSERT_TRUE(q);
    // Quoting comes first and the value's escaping second, the reverse of how ReadExec undoes
    // them. Comparing with a list of one also shows that a space did not split the argument.
    EXPECT_EQ(ReadExec(plat::progman::EscapeValue(*q)), std::vector<std::string>{arg});
  }
  // Control characters are refused, and so are bytes that are no UTF-8: FF and FE never occur in
  // it, and C0 AF is an overlong form of the slash.
  for (const std::string& bad : {std::string("/a\nb"), std::string("/a\tb"), std::string("/a\x7f"),
                                 std::string("/\xff\xfe"), std::string("/\xC0\xAF")}) {
    EXPECT_FALSE(plat::progman::QuoteExecArgument(bad));
  }
}

TEST(ProgmanExec, SlugsMakeSafeFileNames) {
  EXPECT_EQ(plat::progman::Slug("Dicemere"), "dicemere");
  // Leading dots and slashes vanish instead of turning into dashes; only the slash between the two
  // words leaves one.
  EXPECT_EQ(plat::progman::Slug("../../etc/passwd"), "etc-passwd");
  EXPECT_EQ(plat::progman::Slug("Help"), "help");
  // Names with no usable letter or digit still need a slug, as an empty one could not name a file.
  // Which slug they get is left open.
  for (const char* name : {"..", "/", "\xC3\xA9", " ", "\"]["}) {
    std::string s = plat::progman::Slug(name);
    EXPECT_FALSE(s.empty());
    EXPECT_EQ(s.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << s;
  }
}

// The user's folders and drive C: in a fresh temporary tree.
class ProgmanFolders : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer. Root is
    // set only once the folder exists.
    std::string tmpl = (fs::temp_directory_path() / "dm-progman-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    Root = tmpl;
    SetEnv("XDG_DATA_HOME", Root / "data");
    SetEnv("XDG_CONFIG_HOME", Root / "config");
    // A drive whose host folder holds what shells and launchers would misread.
    Drive = Root / "drive c $HOME `x` 50%";
    fs::create_directories(Drive / "dicemr");
    plat::SetDriveCRoot(Drive);
    // The unnamed stream closes at the end of its statement, so the file is on the disk before a
    // test runs. Its content does not matter here, only that it exists.
    std::ofstream(Drive / "dicemr" / "dm.exe") << "x";
    std::ofstream(Drive / "dicemr" / "dm.hlp") << "x";
    // Registrations outlive the fixture object, which is why TearDown forgets them.
    plat::progman::RegisterDocumentViewer(".hlp", "dm.exe", "--winhelp");
  }
  void TearDown() override {
    plat::progman::ForgetRegistrations();
    for (auto& [k, v] : Saved) {
      // No value means that the variable was unset before the test; it is removed again, not set
      // to an empty string.
      if (v)
        setenv(k.c_str(), v->c_str(), 1);
      else
        unsetenv(k.c_str());
    }
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  void SetEnv(const std::string& k, const fs::path& v) {
    // Only the first change of a variable saves its value. A test that sets XDG_DATA_HOME again
    // would otherwise have TearDown restore a temporary path.
    if (!Saved.count(k)) {
      const char* old = std::getenv(k.c_str());
      Saved[k] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(k.c_str(), v.c_str(), 1);
  }
  plat::progman::ProgramManager Manager() {
    auto f = plat::progman::UserFolders();
    EXPECT_TRUE(f);
    return plat::progman::ProgramManager(*f);
  }
  // Splits at the first equals sign, so a value may hold more of them. Lines without one, such as
  // group headers, are skipped, and a missing file gives an empty map.
  static std::map<std::string, std::string> Keys(const fs::path& file) {
    std::ifstream in(file);
    std::map<std::string, std::string> m;
    std::string line;
    while (std::getline(in, line))
      if (auto eq = line.find('='); eq != std::string::npos)
        m[line.substr(0, eq)] = line.substr(eq + 1);
    return m;
  }
  // A missing folder gives an empty list, just like an empty one. The names are sorted because a
  // directory is read in no fixed order.
  static std::vector<std::string> Files(const fs::path& dir) {
    std::vector<std::string> v;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  static void Validate(const fs::path& file) {
    // Without the validator on this machine the check passes silently.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) return;
    std::string cmd = "desktop-file-validate --no-hints '" + file.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    // A validator that could not be started counts as a failure, through the -1.
    int rc = p ? pclose(p) : -1;
    EXPECT_EQ(rc, 0) << out;
    // Warnings that leave the exit status at 0 fail here, by their output.
    EXPECT_EQ(out, "") << file;
  }

  // CreateGroup also makes the group current, which the command after it relies on.
  const std::string Text1 = R"([CreateGroup("Dicemere")][DeleteItem("Dicemere")])";
  const std::string Text2 =
      R"([CreateGroup("Dicemere")][AddItem("C:\dicemr\dm.exe","Dicemere","C:\dicemr\dm.exe")])";
  const std::string Text3 =
      R"([CreateGroup("Dicemere")][AddItem("C:\dicemr\dm.hlp","Help","C:\dicemr\dm.hlp")])";
  fs::path Root, Drive;
  std::map<std::string, std::optional<std::string>> Saved;
};

TEST_F(ProgmanFolders, TheInstallersTextsMakeAGroupWithTwoWorkingItems) {
  plat::IconObject icon;
  icon.Pixels.assign(32 * 32, 0xFF0000FFu);
  plat::progman::RegisterProgramIcon("dm.exe", "dicemere", &icon);
  auto pm = Manager();
  ASSERT_TRUE(pm.Ready());
  for (int round = 0; round < 2; ++round) {
    // One failed command makes the whole text fail: in round 0 DeleteItem finds no item, in round
    // 1 it finds the one Text2 made in round 0.
    EXPECT_EQ(pm.Execute(Text1), round == 1) << pm.LastError(); // nothing to delete at first
    EXPECT_TRUE(pm.Execute(Text2)) << pm.LastError();
    EXPECT_TRUE(pm.Execute(Text3)) << pm.LastError();
  }
  // Installing twice replaces the items.
  EXPECT_EQ(Files(Root / "data/applications"),
            (std::vector<std::string>{"progman-dicemere-dicemere.desktop",
                                      "progman-dicemere-help.desktop"}));
  fs::path game = Root / "data/applications/progman-dicemere-dicemere.desktop";
  fs::path help = Root / "data/applications/progman-dicemere-help.desktop";
  fs::path dir = Root / "data/desktop-directories/progman-dicemere.directory";
  for (const auto& f : {game, help, dir}) Validate(f);
  ASSERT_TRUE(fs::exists(Root / "config/menus/applications-merged/progman-dicemere.menu"));

  auto g = Keys(game);
  EXPECT_EQ(g["Name"], "Dicemere");
  // One argument comes back although the drive's folder has spaces, a dollar sign, backquotes and
  // a percent sign in its name.
  EXPECT_EQ(ReadExec(g["Exec"]), std::vector<std::string>{(Drive / "dicemr/dm.exe").string()});
  // Path is compared as written, since the quoting of arguments belongs to Exec alone.
  EXPECT_EQ(g["Path"], (Drive / "dicemr").string());
  EXPECT_EQ(g["Icon"], "dicemere");
  EXPECT_EQ(g["Categories"], "X-Progman-dicemere;");
  EXPECT_EQ(g["StartupWMClass"], "io.github.dicemere.Dicemere"); // the game's window class
  std::ifstream png(Root / "data/icons/hicolor/32x32/apps/dicemere.png", std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  // A PNG file starts with the byte 0x89, so the letters are at positions 1 to 3.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");

  auto h = Keys(help);
  EXPECT_EQ(h["Name"], "Help");
  // The viewer was registered as a bare dm.exe, yet the entry holds its full host path, then the
  // switch, then the document.
  EXPECT_EQ(ReadExec(h["Exec"]),
            (std::vector<std::string>{(Drive / "dicemr/dm.exe").string(), "--winhelp",
                                      (Drive / "dicemr/dm.hlp").string()}));
  EXPECT_EQ(h["Icon"], "help-browser");
  // The viewer started on its own has a class of its own, so a dock tells it from the game.
  EXPECT_EQ(h["StartupWMClass"], "io.github.dicemere.Dicemere.Help");
}

TEST_F(ProgmanFolders, FailingCommandsChangeNothingOutsideTheGroup) {
  auto pm = Manager();
  ASSERT_TRUE(pm.Ready());
  EXPECT_FALSE(pm.Execute(R"([AddItem("C:\dicemr\dm.exe")])")); // no current group
  EXPECT_FALSE(pm.Execute(R"([CreateGroup("Dicemere")][AddItem("C:\dicemr\none.exe","x")])"));
  // The stray x after the last bracket spoils the whole text, so the valid AddItem before it adds
  // nothing.
  EXPECT_FALSE(pm.Execute(R"([CreateGroup("Dicemere")][AddItem("C:\dicemr\dm.hlp","x")])"
                          "x"));
  EXPECT_FALSE(pm.Execute(R"([CreateGroup("Dicemere")][AddItem("C:\dicemr\readme.txt","x")])"));
  EXPECT_FALSE(pm.Execute(R"([CreateGroup("Dicemere")][FormatDisk("C:")])"));
  // A raw string would keep \n as two characters, so the real line break comes from an ordinary
  // literal between two raw ones.
  EXPECT_FALSE(pm.Execute(R"([CreateGroup("Bad)"
                          "\n"
                          R"(Name")])"));
  EXPECT_FALSE(pm.Execute(R"([CreateGroup("Dicemere")][AddItem("C:\dicemr\dm.exe","a)"
                          "\x01"
                          R"(")])"));
  // Only the items are checked here, as the CreateGroup commands ahead of the failing ones may
  // have taken effect.
  EXPECT_EQ(Files(Root / "data/applications"), std::vector<std::string>{});
  // An item named like a path still lands in the group's own file.
  EXPECT_TRUE(pm.Execute(R"([CreateGroup("Dicemere")][AddItem("C:\dicemr\dm.exe","..\..\x")])"));
  EXPECT_EQ(Files(Root / "data/applications"),
            std::vector<std::string>{"progman-dicemere-x.desktop"});
  // Deleting the group takes its item and its menu file along.
  EXPECT_TRUE(pm.Execute(R"([DeleteGroup("Dicemere")])"));
  EXPECT_EQ(Files(Root / "data/applications"), std::vector<std::string>{});
  EXPECT_EQ(Files(Root / "config/menus/applications-merged"), std::vector<std::string>{});
}

TEST_F(ProgmanFolders, DdeReachesTheProgramManagerOnlyWhenItCanAnswer) {
  auto callback = [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) -> HDDEDATA {
    return nullptr;
  };
  DWORD inst = 0;
  ASSERT_EQ(DdeInitialize(&inst, callback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
  HSZ progman = DdeCreateStringHandle(inst, "PROGMAN", 0);
  HSZ other = DdeCreateStringHandle(inst, "EXCEL", 0);
  ASSERT_TRUE(progman && other);
  EXPECT_EQ(DdeConnect(inst, other, other, nullptr), nullptr);

  HCONV conv = DdeConnect(inst, progman, progman, nullptr);
  ASSERT_NE(conv, nullptr);
  // The length includes the terminating null, here and below: "[Oops" has five characters and is
  // sent as 6 bytes.
  EXPECT_NE(DdeClientTransaction(Text2.c_str(), static_cast<DWORD>(Text2.size() + 1), conv, nullptr,
                                 CF_TEXT, XTYP_EXECUTE, 1000, nullptr),
            nullptr);
  EXPECT_EQ(DdeClientTransaction("[Oops", 6, conv, nullptr, CF_TEXT, XTYP_EXECUTE, 1000, nullptr),
            nullptr);
  EXPECT_TRUE(DdeDisconnect(conv));
  EXPECT_TRUE(fs::exists(Root / "data/applications/progman-dicemere-dicemere.desktop"));

  // No applications folder can be made: nobody answers.
  std::ofstream(Root / "blocker") << "a file, not a folder";
  // A folder cannot be made beneath a regular file. The next DdeConnect sees the change, so the
  // folders are looked up for each connection and not once per instance.
  SetEnv("XDG_DATA_HOME", Root / "blocker");
  EXPECT_EQ(DdeConnect(inst, progman, progman, nullptr), nullptr);
  EXPECT_EQ(DdeGetLastError(inst), DMLERR_NO_CONV_ESTABLISHED);
  // A relative XDG_DATA_HOME is ignored in favour of .local/share in the home. HOME therefore
  // points into the temporary tree first, or the folders would be made in the user's real home.
  SetEnv("XDG_DATA_HOME", "relative/ignored");
  SetEnv("HOME", Root / "home");
  conv = DdeConnect(inst, progman, progman, nullptr);
  EXPECT_NE(conv, nullptr);
  EXPECT_TRUE(fs::is_directory(Root / "home/.local/share/applications"));
  // The string handle belongs to the instance, so it is freed while that still exists.
  EXPECT_TRUE(DdeFreeStringHandle(inst, progman));
  EXPECT_TRUE(DdeUninitialize(inst));
}

} // namespace
