// The program manager's command language, carried out as desktop menu entries: a group is a
// submenu (a .menu file merged into the applications menu and a .directory file naming it), an
// item is a .desktop entry whose category puts it into its group's submenu.
#include "platform/dde/progman.h"

#include "platform/app_id.h"

#include "platform/files/atomic_write.h"
#include "platform/files/dosfile.h"
#include "platform/files/markup.h"
#include "platform/files/names.h"
#include "platform/gdi/png.h"
#include "platform/win/codepage.h"
#include "platform/win/window_object.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plat::progman {

namespace {

// Starts the name of each .desktop, .directory and .menu file written here and, followed by the
// group's slug, lets DeleteGroup find the group's entries again. Files written under an old prefix
// would no longer be found after a change.
constexpr const char* FilePrefix = "progman-";

// Bytes from 0x80 up pass, so the parts of a multibyte UTF-8 character are not taken for controls.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The lead byte tells how many continuation bytes follow, and each of them adds six bits. For 0xC3
// 0xA9, more is 1, the lead leaves cp = 3, and the second byte makes it (3 << 6) | 0x29 = 0xE9. An
// empty string is valid.
bool ValidUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    int more = c < 0x80             ? 0
               : (c & 0xE0) == 0xC0 ? 1
               : (c & 0xF0) == 0xE0 ? 2
               : (c & 0xF8) == 0xF0 ? 3
                                    : -1;
    // The added (more == 0) lets a plain ASCII byte stand last in the string, while a longer
    // sequence must have its last byte before n.
    if (more < 0 || i + static_cast<size_t>(more) >= n + (more == 0)) return false;
    uint32_t cp = more == 0 ? c : c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

// A name shown in the menu: printable UTF-8 text.
bool GoodName(const std::string& s) {
  if (s.empty() || !ValidUtf8(s)) return false;
  for (unsigned char c : s)
    if (IsControl(c)) return false;
  return true;
}

bool WriteText(const fs::path& file, const std::string& text) {
  return WriteFileAtomically(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

struct IconImage {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels; // 0xAARRGGBB
};
struct ProgramIcon {
  std::string IconName;
  std::vector<IconImage> Images; // the class icon and every rendition drawn for the desktop
};
// Keyed by the program's bare file name in lower case, such as "dice.exe", because AddItem cuts
// the folder off a path and lowers the rest before it looks here.
std::map<std::string, ProgramIcon>& Icons() {
  static std::map<std::string, ProgramIcon> icons;
  return icons;
}
struct Viewer {
  std::string Program, Option;
};
// Keyed by lower-case extension with its dot, such as ".hlp", the form Extension returns. An
// extension registered without the dot would never be found.
std::map<std::string, Viewer>& Viewers() {
  static std::map<std::string, Viewer> viewers;
  return viewers;
}

// An error from creating the folder is not looked at here. The result tells whether the image
// could be encoded and written.
bool WriteIconPng(const IconImage& icon, const fs::path& file) {
  const auto bytes = EncodePng(icon.Width, icon.Height, 4, ArgbRows(icon.Pixels, icon.Width, 4));
  if (!bytes) return false;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return WriteFileAtomically(file, bytes->data(), bytes->size());
}

// An unset, empty or relative variable is passed over, and the fallback below the user's home is
// taken instead. With no home either there is no answer, and UserFolders then gives none.
std::optional<fs::path> BaseDir(const char* variable, const char* fallback) {
  if (const char* v = std::getenv(variable); v && *v && fs::path(v).is_absolute())
    return fs::path(v);
  if (auto home = UserHome()) return *home / fallback;
  return std::nullopt;
}

// The DOS file name at the end of a DOS path.
std::string DosFileName(const std::string& dosPath) {
  // The colon counts as a separator too, so "A:DICE.EXE" gives "DICE.EXE" just as "A:\DICE.EXE"
  // does.
  auto cut = dosPath.find_last_of("\\/:");
  return cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
}
std::string Extension(const std::string& fileName) {
  auto dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : Lower(fileName.substr(dot));
}

} // namespace

// Reads texts such as [CreateGroup("Games")][AddItem("C:\DICE.EXE","Dice")] in one pass, with i
// always at the next unread byte, which is also the offset an error reports. Blanks between the
// parts are refused, and each argument must be quoted. Nothing is returned unless the whole text
// parses, so a caller never sees the first half of a broken one.
std::optional<std::vector<Command>> ParseCommands(const std::string& text, std::string* error) {
  std::vector<Command> out;
  size_t i = 0, n = text.size();
  auto fail = [&](const std::string& why) -> std::optional<std::vector<Command>> {
    if (error) *error = why + " at offset " + std::to_string(i);
    return std::nullopt;
  };
  if (n == 0) return fail("empty command text");
  while (i < n) {
    if (text[i] != '[') return fail("expected '['");
    ++i;
    Command c;
    while (i < n && std::isalpha(static_cast<unsigned char>(text[i]))) c.Name += text[i++];
    if (c.Name.empty()) return fail("expected a command name");
    if (i >= n || text[i] != '(') return fail("expected '('");
    ++i;
    if (i < n && text[i] == ')') {
      ++i;
    } else {
      for (;;) {
        if (i >= n || text[i] != '"') return fail("expected '\"'");
        ++i;
        // There is no escape for a quote: the next one ends the argument. Commas, brackets and
        // backslashes inside are plain text, which DOS paths rely on.
        size_t end = text.find('"', i);
        if (end == std::string::npos) return fail("unterminated argument");
        c.Args.push_back(text.substr(i, end - i));
        i = end + 1;
        if (i < n && text[i] == ',') {
          ++i;
          continue;
        }
        if (i < n && text[i] == ')') {
          ++i;
          break;
        }
        return fail("expected ',' or ')'");
      }
    }
    if (i >= n || text[i] != ']') return fail("expected ']'");
    ++i;
    out.push_back(std::move(c));
  }
  return out;
}

std::optional<Folders> UserFolders() {
  auto data = BaseDir("XDG_DATA_HOME", ".local/share");
  auto config = BaseDir("XDG_CONFIG_HOME", ".config");
  if (!data || !config) return std::nullopt;
  Folders f;
  f.Applications = *data / "applications";
  f.Directories = *data / "desktop-directories";
  f.Menus = *config / "menus" / "applications-merged";
  f.Icons = *data / "icons" / "hicolor";
  return f;
}

// Quotes one argument for the Exec key: a folder named a$b 5% comes out as "a\$b 5%%". This is
// only the first of two layers. AddItem passes the finished command line through EscapeValue,
// which doubles the backslashes, and a reader of the entry undoes the two in the opposite order.
std::optional<std::string> QuoteExecArgument(const std::string& arg) {
  if (!ValidUtf8(arg)) return std::nullopt;
  std::string o = "\"";
  for (char c : arg) {
    if (IsControl(static_cast<unsigned char>(c))) return std::nullopt;
    if (c == '"' || c == '`' || c == '$' || c == '\\') o += '\\';
    if (c == '%') o += '%'; // a literal percent sign is no field code
    o += c;
  }
  return o + "\"";
}

// An entry file holds one key to a line, so a raw line break in a value would end it and start
// another key. The backslash is escaped as well, or a DOS-like "\n" in a name would read back as a
// line break.
std::string EscapeValue(const std::string& value) {
  std::string o;
  for (char c : value) {
    switch (c) {
    case '\\': o += "\\\\"; break;
    case '\n': o += "\\n"; break;
    case '\r': o += "\\r"; break;
    case '\t': o += "\\t"; break;
    default: o += c;
    }
  }
  return o;
}

// Turns a name into the part of a file name and category that stands for it: "Dice & Cards!" gives
// "dice-cards". A run of other bytes becomes one dash, written only when a letter or digit
// follows, so none stands at either end. Case is lost, so "Dice" and "DICE" share one slug. The
// length is tested after each byte, and a dash and letter added together can make it 49.
std::string Slug(const std::string& name) {
  std::string o;
  bool dash = false;
  for (unsigned char c : name) {
    if (std::isalnum(c) && c < 0x80) {
      if (dash && !o.empty()) o += '-';
      dash = false;
      o += static_cast<char>(std::tolower(c));
    } else {
      dash = true;
    }
    if (o.size() >= 48) break;
  }
  if (o.empty()) {
    // A name of nothing but other characters still needs a file of its own.
    uint32_t h = 2166136261u;
    // A 32-bit FNV-1a hash over the bytes, wrapping on overflow. The same name always gives the
    // same slug, which lets a later delete find the file.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    char buf[16];
    std::snprintf(buf, sizeof buf, "x%08x", h);
    o = buf;
  }
  return o;
}

// A missing icon, or a name that is not already its own slug, is ignored without a report. The
// slug form matters because AddItem uses the name as a file name and writes it unescaped after
// Icon=. Registering a program again replaces its images.
void RegisterProgramIcon(const std::string& programFile, const std::string& iconName, HICON icon) {
  if (!icon || Slug(iconName) != iconName) return;
  ProgramIcon p{iconName, {{icon->Width, icon->Height, icon->Pixels}}};
  // A rendition of the class icon's own size is left out, as both would be written to the same
  // file in the theme.
  for (const auto& r : icon->Sizes)
    if (r.Size != icon->Width || r.Size != icon->Height)
      p.Images.push_back({r.Size, r.Size, r.Pixels});
  Icons()[Lower(programFile)] = std::move(p);
}

void RegisterDocumentViewer(const std::string& extension, const std::string& programFile,
                            const std::string& option) {
  Viewers()[Lower(extension)] = Viewer{programFile, option};
}

void ForgetRegistrations() {
  Icons().clear();
  Viewers().clear();
}

ProgramManager::ProgramManager(Folders folders) : Dirs(std::move(folders)) {}

// Creates the three folders the entries need and tells whether files can be made in them. The icon
// folder is not tested: when icons cannot be written, AddItem still succeeds with a stock icon.
bool ProgramManager::Ready() {
  for (const fs::path& dir : {Dirs.Applications, Dirs.Directories, Dirs.Menus}) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec) || ::access(dir.c_str(), W_OK | X_OK) != 0) return false;
  }
  return true;
}

fs::path ProgramManager::EntryFile(const std::string& group, const std::string& item) const {
  return Dirs.Applications / (FilePrefix + Slug(group) + "-" + Slug(item) + ".desktop");
}
fs::path ProgramManager::DirectoryFile(const std::string& group) const {
  return Dirs.Directories / (FilePrefix + Slug(group) + ".directory");
}
fs::path ProgramManager::MenuFile(const std::string& group) const {
  return Dirs.Menus / (FilePrefix + Slug(group) + ".menu");
}

bool ProgramManager::Fail(const std::string& why) {
  Error = why;
  return false;
}

// The text is parsed whole before anything runs, so a syntax error changes nothing. A command that
// fails while running stops the rest, but what earlier ones did stays done. The current group is
// kept between calls, so a later text can go on adding to it.
bool ProgramManager::Execute(const std::string& text) {
  Error.clear();
  std::string why;
  auto commands = ParseCommands(text, &why);
  if (!commands) return Fail(why);
  for (const auto& c : *commands)
    if (!Run(c)) return false;
  return true;
}

bool ProgramManager::Run(const Command& command) {
  // The texts come in the programs' 8-bit code page: the group and item names go into the menu
  // as UTF-8, the paths stay DOS paths until the drive map turns them into host paths.
  Command c = command;
  std::string name = Lower(c.Name);
  size_t n = c.Args.size();
  // Only names are converted. The first argument is a name except in additem, where it is the path
  // and the second is the name.
  if (n > 0 && name != "additem") c.Args[0] = AnsiToUtf8(c.Args[0]);
  if (n > 1 && name == "additem") c.Args[1] = AnsiToUtf8(c.Args[1]);
  // A second argument is accepted but has no effect.
  if (name == "creategroup" && (n == 1 || n == 2)) return CreateGroup(c.Args[0]);
  if (name == "deletegroup" && n == 1) return DeleteGroup(c.Args[0]);
  if (name == "additem" && n >= 1 && n <= 3)
    return AddItem(c.Args[0], n > 1 ? c.Args[1] : std::string(), n > 2 ? c.Args[2] : std::string());
  if (name == "deleteitem" && n == 1) return DeleteItem(c.Args[0]);
  return Fail("unknown command or wrong arguments: " + c.Name);
}

// Creating a group that exists rewrites its two files, leaves its items alone and makes it current
// again. The category in the menu must match the one AddItem writes, or the items would not appear
// in the submenu.
bool ProgramManager::CreateGroup(const std::string& group) {
  if (!GoodName(group)) return Fail("bad group name");
  std::string slug = Slug(group);
  std::string directory =
      "[Desktop Entry]\nType=Directory\nName=" + EscapeValue(group) + "\nIcon=folder\n";
  std::string menu = "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                     "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
                     EscapeMarkup(group, Apostrophe::Escape) + "</Name>\n    <Directory>" +
                     FilePrefix + slug +
                     ".directory</Directory>\n"
                     "    <Include>\n      <Category>X-Progman-" +
                     slug +
                     "</Category>\n    </Include>\n"
                     "  </Menu>\n</Menu>\n";
  if (!WriteText(DirectoryFile(group), directory) || !WriteText(MenuFile(group), menu))
    return Fail("cannot write the group's files");
  // Set only after both files are written, so a failed creation leaves the former group current.
  CurrentGroup = group;
  return true;
}

bool ProgramManager::DeleteGroup(const std::string& group) {
  if (!GoodName(group)) return Fail("bad group name");
  std::error_code ec;
  if (!fs::exists(MenuFile(group), ec)) return Fail("no such group");
  std::string itemPrefix = FilePrefix + Slug(group) + "-";
  for (const auto& e : fs::directory_iterator(Dirs.Applications, ec)) {
    std::string f = e.path().filename().string();
    if (f.rfind(itemPrefix, 0) == 0 && Extension(f) == ".desktop") fs::remove(e.path(), ec);
  }
  fs::remove(MenuFile(group), ec);
  fs::remove(DirectoryFile(group), ec);
  // Slugs are compared because they name the files. Left set, the group would let AddItem write
  // entries for a submenu that is gone.
  if (CurrentGroup && Slug(*CurrentGroup) == Slug(group)) CurrentGroup.reset();
  return true;
}

// Needs a current group from an earlier CreateGroup. The command line is taken whole as the DOS
// path of a program or document, with no arguments split off. Everything is checked before the
// first file is written, icons come next and the entry last.
bool ProgramManager::AddItem(const std::string& commandLine, const std::string& itemName,
                             const std::string& iconPath) {
  if (!CurrentGroup) return Fail("no current group");
  std::string fileName = DosFileName(commandLine);
  std::string name = itemName;
  // "DICE.EXE" is shown as "DICE"; a name without a dot is taken whole.
  if (name.empty()) name = AnsiToUtf8(fileName.substr(0, fileName.rfind('.')));
  if (!GoodName(name)) return Fail("bad item name");
  auto target = MapDosPath(commandLine);
  std::error_code ec;
  if (!target || !fs::is_regular_file(*target, ec)) return Fail("no such file: " + commandLine);
  fs::path folder = target->parent_path();
  std::string ext = Extension(fileName);

  std::vector<std::string> args;
  // Registered viewers are asked first, so an extension found here never reaches the test for
  // programs.
  if (auto v = Viewers().find(ext); v != Viewers().end()) {
    // A document: shown by its viewer, looked for beside it.
    std::string dir = commandLine.substr(0, commandLine.size() - fileName.size());
    auto viewer = MapDosPath(dir + v->second.Program);
    if (!viewer || !fs::is_regular_file(*viewer, ec)) return Fail("no viewer for " + fileName);
    args = {viewer->string(), v->second.Option, target->string()};
  } else if (ext == ".exe" || ext == ".com") {
    args = {target->string()};
  } else {
    return Fail("no program opens " + fileName);
  }
  std::string exec;
  for (const auto& a : args) {
    auto q = QuoteExecArgument(a);
    if (!q) return Fail("the command line cannot be written safely");
    exec += (exec.empty() ? "" : " ") + *q;
  }
  if (!ValidUtf8(folder.string())) return Fail("the folder cannot be written safely");
  for (unsigned char c : folder.string())
    if (IsControl(c)) return Fail("the folder cannot be written safely");

  std::string icon;
  // The icon is looked up by file name alone among the registered ones; the file at iconPath is
  // not opened.
  std::string iconFile = Lower(DosFileName(iconPath.empty() ? commandLine : iconPath));
  if (auto it = Icons().find(iconFile); it != Icons().end()) {
    // Every size into its folder of the icon theme, so menus and docks need not enlarge one.
    bool written = true;
    for (const IconImage& img : it->second.Images) {
      std::string size = std::to_string(img.Width) + "x" + std::to_string(img.Height);
      // The &= still tries the remaining sizes after one fails, but a single failure makes the
      // entry use a stock icon.
      written &= WriteIconPng(img, Dirs.Icons / size / "apps" / (it->second.IconName + ".png"));
    }
    if (written) icon = it->second.IconName;
  }
  if (icon.empty())
    icon = Extension(iconFile) == ".hlp" ? "help-browser" : "application-x-executable";

  // The programs of this platform name their windows with the application id (the installer
  // and the help viewer on its own with suffixes of their own); the entry says so, so a dock
  // matches the running window to it.
  std::string program = Lower(fs::path(args[0]).filename().string());
  std::string wmClass = std::string(DICEMERE_APP_ID) + (program == "install.exe" ? ".Installer"
                                                        : ext == ".hlp" ? DICEMERE_HELP_ID_SUFFIX
                                                                        : "");
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EscapeValue(name) +
                      "\nExec=" + EscapeValue(exec) + "\nPath=" + EscapeValue(folder.string()) +
                      "\nIcon=" + icon + "\nStartupWMClass=" + wmClass +
                      "\nTerminal=false\nCategories=X-Progman-" + Slug(*CurrentGroup) + ";\n";
  // The same name in the same group is the same file: adding it again replaces it.
  if (!WriteText(EntryFile(*CurrentGroup, name), entry)) return Fail("cannot write the entry");
  return true;
}

bool ProgramManager::DeleteItem(const std::string& name) {
  if (!CurrentGroup) return Fail("no current group");
  if (!GoodName(name)) return Fail("bad item name");
  std::error_code ec;
  // A file that is absent and one that cannot be removed both give false here, so they share one
  // message.
  if (!fs::remove(EntryFile(*CurrentGroup, name), ec)) return Fail("no such item: " + name);
  return true;
}

} // namespace plat::progman
