// The headless backend's script interpreter, scripted boxes and dialogs, and screenshots.
#include "platform/backends/headless/headless.h"

#include "platform/backends/headless_entry.h"
#include "platform/files/fnv1a.h"
#include "platform/files/game_files.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/png.h"
#include "platform/sound/mmsystem.h"
#include "platform/win/codepage.h"
#include "platform/win/dialog_model.h"
#include "platform/win/window.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace plat {

#ifdef DICEMERE_DIST_DIR
namespace {
// The headless programs (the replay driver, the tests, the soak and benchmark tools) run from
// the build folder, not from the medium: they find the medium's fonts and music there.
const bool MediumFonts = (AddGameFileFolder(DICEMERE_DIST_DIR), true);
} // namespace
#endif

namespace {
// A window's pixels as the replay output names them: FNV-1a over 0x00RRGGBB each, low byte
// first, in hexadecimal.
std::string PixelsChecksum(const Framebuffer& fb) {
  uint64_t hash = Fnv1aStart;
  for (uint32_t px : fb.Pixels)
    for (int b = 0; b < 4; ++b) hash = Fnv1aAdd(hash, static_cast<uint8_t>(px >> (8 * b)));
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}
} // namespace

HeadlessBackend::HeadlessBackend(int64_t startSeconds) : StartSeconds(startSeconds) {}

HeadlessBackend& InstallHeadlessBackend(int64_t startSeconds) {
  auto backend = std::make_unique<HeadlessBackend>(startSeconds);
  HeadlessBackend& ref = *backend;
  SetBackend(std::move(backend));
  return ref;
}

HWND HeadlessBackend::TargetWindow() {
  if (Target) return Target();
  if (auto* app = GetApplicationObject())
    if (auto* main = app->GetMainWindow()) return main->GetHandle();
  return nullptr;
}

// A whole decimal number that fits a long; one past its range is as malformed as one with a
// stray character (strtol would answer its limit, and a wait would last some other time).
static bool ParseInt(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(s.c_str(), &end, 10);
  return end && *end == 0 && errno != ERANGE;
}

bool HeadlessBackend::RunLine(const std::string& raw) {
  std::string line = raw;
  if (auto hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
  std::istringstream in(line);
  std::string cmd;
  if (!(in >> cmd)) return true; // blank or comment
  auto fail = [&](const std::string& why) {
    Error = "line " + std::to_string(LineNumber) + ": " + why + ": " + raw;
    return false;
  };
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  std::vector<std::string> args;
  {
    std::istringstream a(rest);
    std::string w;
    while (a >> w) args.push_back(w);
  }
  auto ints = [&](size_t n, long* out) {
    if (args.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
      if (!ParseInt(args[i], out[i])) return false;
    return true;
  };
  HWND target = TargetWindow();
  if (cmd == "click" || cmd == "move") {
    long v[2];
    if (!args.empty() && !ParseInt(args[0], v[0])) {
      // A named target, resolved by the program from its own layout.
      std::string why = "no named targets here";
      std::optional<POINT> p = Resolve ? Resolve(rest, why) : std::nullopt;
      if (!p) return fail(why);
      v[0] = p->x;
      v[1] = p->y;
    } else if (!ints(2, v) || v[0] < -32768 || v[0] > 32767 || v[1] < -32768 || v[1] > 32767) {
      return fail("expected two coordinates or a target");
    }
    if (cmd == "click" && BarOpen) {
      // A click while the menu bar has the keyboard only leaves the bar, as a click outside
      // an open menu only closes it.
      BarOpen = false;
      Record(Json{{"menubar", "closed"}});
      return true;
    }
    PostScripted(target, cmd == "click" ? WM_LBUTTONDOWN : WM_MOUSEMOVE, cmd == "click" ? 1 : 0,
                 MAKELPARAM(static_cast<int>(v[0]), static_cast<int>(v[1])));
    Posted = true;
  } else if (cmd == "menu") {
    long v[1];
    if (!ints(1, v) || v[0] < 0 || v[0] > 65535) return fail("expected a command number");
    PostScripted(target, WM_COMMAND, static_cast<WPARAM>(v[0]), 0);
    Posted = true;
  } else if (cmd == "keys") {
    // A script is UTF-8 text; the keys reach the program in its 8-bit code page.
    auto keys = Utf8ToAnsi(rest);
    if (rest.empty()) return fail("expected text");
    if (!keys) return fail("a character the programs' code page lacks");
    for (unsigned char c : *keys) PostScripted(target, WM_CHAR, c, MAKELPARAM(1, 0));
    Posted = true;
  } else if (cmd == "key") {
    // The menu bar's keys, pressed and released: F10, or Alt alone.
    if (args.size() != 1 || (args[0] != "f10" && args[0] != "alt"))
      return fail("expected f10 or alt");
    WPARAM vk = args[0] == "f10" ? VK_F10 : VK_MENU;
    PostScripted(target, WM_SYSKEYDOWN, vk, MAKELPARAM(1, 0));
    PostScripted(target, WM_SYSKEYUP, vk, MAKELPARAM(1, 0));
    Posted = true;
  } else if (cmd == "paint") {
    if (!args.empty()) return fail("paint takes nothing");
    if (target) InvalidateRect(target, nullptr, TRUE);
    Posted = true;
  } else if (cmd == "close") {
    if (!args.empty()) return fail("close takes nothing");
    PostScripted(target, WM_CLOSE, 0, 0);
    Posted = true;
  } else if (cmd == "notify") {
    if (!args.empty()) return fail("notify takes nothing");
    MciDeliverEndOfPiece();
    Posted = true;
  } else if (cmd == "wait") {
    long v[1];
    // The clock is a 32-bit count of milliseconds: a longer wait cannot be told to it.
    if (!ints(1, v) || v[0] < 0 || v[0] > 0xFFFFFFFFL) return fail("expected milliseconds");
    Tick += static_cast<DWORD>(v[0]);
    Waited = true;
  } else if (cmd == "answer") {
    const char* expected = "expected ok, yes, no, cancel, escape or key LETTER";
    if (args.size() == 2 && args[0] == "key") {
      // A key pressed in the box: what it answers is the platform's rule for the box.
      const std::string& k = args[1];
      if (k.size() != 1 || !std::isalnum(static_cast<unsigned char>(k[0]))) return fail(expected);
      Answers.push_back(-static_cast<unsigned char>(k[0]));
      return true;
    }
    if (args.size() != 1) return fail(expected);
    const std::string& a = args[0];
    if (a == "escape")
      Answers.push_back(-MessageBoxLayout::EscapeKey);
    else if (a == "ok")
      Answers.push_back(IDOK);
    else if (a == "yes")
      Answers.push_back(IDYES);
    else if (a == "no")
      Answers.push_back(IDNO);
    else if (a == "cancel")
      Answers.push_back(IDCANCEL);
    else
      return fail(expected);
  } else if (cmd == "dialog") {
    if (args.empty()) return fail("expected ok or cancel");
    DialogAnswer d;
    d.Line = LineNumber;
    if (args[0] == "ok") {
      d.Result = IDOK;
      auto pos = rest.find("ok");
      std::string value = rest.substr(pos + 2);
      if (!value.empty() && value[0] == ' ') value.erase(0, 1);
      if (!value.empty()) {
        // Typed as a player would: in the programs' 8-bit code page.
        auto typed = Utf8ToAnsi(value);
        if (!typed) return fail("a character the programs' code page lacks");
        d.Value = *typed;
      }
    } else if (args[0] == "cancel") {
      if (args.size() != 1) return fail("dialog cancel takes nothing more");
      d.Result = IDCANCEL;
    } else {
      return fail("expected ok or cancel");
    }
    Dialogs.push_back(std::move(d));
  } else if (cmd == "dump") {
    if (!args.empty()) return fail("dump takes nothing");
    Record(Dump ? Dump() : DumpJson(Json{{"state", nullptr}}));
  } else if (cmd == "shot") {
    if (args.size() != 1) return fail("expected a file name");
    if (!WriteShot(args[0])) return fail("cannot write the screenshot");
    // The picture's checksum goes into the output, so that a replay test compares it.
    const Framebuffer& fb = TargetWindow()->Client;
    Record(Json{{"shot", args[0]},
                {"width", fb.Width},
                {"height", fb.Height},
                {"pixels", PixelsChecksum(fb)}});
  } else {
    return fail("unknown command");
  }
  return true;
}

void HeadlessBackend::PostScripted(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  // Whatever else the script does next leaves the bar: a command chosen, keys typed.
  if (message != WM_MOUSEMOVE) BarOpen = false;
  // Input lines one after another happen at one moment, however long the handling of the first
  // takes: the second arrived while the first was being handled. After a wait, the next comes
  // that long after the program was ready for it.
  if (Waited) InputTime = Tick;
  Waited = false;
  PostInput(target, message, wParam, lParam, InputTime);
}

void HeadlessBackend::OpenMenuBar(Window& w) {
  BarOpen = true;
  Record(Json{{"menubar", "keyboard"}});
}

void HeadlessBackend::WaitUntil(DWORD tick) {
  if (static_cast<int32_t>(tick - Tick) <= 0) return;
  if (RecordPauses)
    if (HWND target = TargetWindow())
      Record(Json{{"pause", tick - Tick}, {"pixels", PixelsChecksum(target->Client)}});
  Tick = tick;
}

bool HeadlessBackend::WriteShot(const std::string& file) {
  HWND target = TargetWindow();
  if (!target) return false;
  std::filesystem::path p = file;
  if (!ShotDirectory.empty() && p.is_relative()) p = std::filesystem::path(ShotDirectory) / p;
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  return WritePng(target->Client, p.string());
}

bool HeadlessBackend::NextLine(std::string& line) {
  if (!Lookahead.empty()) {
    line = Lookahead.front();
    Lookahead.pop_front();
    return true;
  }
  if (!Script || !std::getline(*Script, line)) return false;
  ++LineNumber;
  return true;
}

void HeadlessBackend::ReadAheadAnswers(bool forDialog) {
  // A line an earlier look-ahead held back comes next in the script: every answer after it
  // belongs to a later command, so this box takes none of them.
  if (!Script || Error || !Lookahead.empty()) return;
  std::string line;
  while (std::getline(*Script, line)) {
    ++LineNumber;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string cmd;
    in >> cmd;
    if (!cmd.empty() && cmd != "answer" && cmd != "dialog") {
      Lookahead.push_back(line);
      return;
    }
    if (!RunLine(line)) return;
    if (forDialog ? !Dialogs.empty() : !Answers.empty()) return;
  }
}

bool HeadlessBackend::PumpEvents(bool wait) {
  if (Error) return false;
  if (!wait) return true;
  if (!Script && Lookahead.empty()) return false;
  Posted = false;
  std::string line;
  while (!Posted) {
    if (!NextLine(line)) return false;
    if (!RunLine(line)) return false;
  }
  return true;
}

int HeadlessBackend::MessageBox(Window*, const std::string& text, const std::string& caption,
                                UINT type) {
  Waited = true; // whatever the script does next comes after the box was answered
  bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
  int answer = yesNo ? IDNO : IDOK;
  std::optional<MessageBoxLayout> layout; // laid out only for a key, which its rules answer
  for (;;) {
    if (Answers.empty()) ReadAheadAnswers(false);
    if (Answers.empty()) break;
    const int given = Answers.front();
    Answers.pop_front();
    if (given > 0) {
      answer = given;
      break;
    }
    if (!layout) layout = LayoutMessageBox(text, caption, type);
    if (const int id = layout->KeyAnswer(-given)) {
      answer = id;
      break;
    }
    // A key the box has no answer for: it stays open for the script's next input.
  }
  // A box offers only its own buttons: a scripted answer it does not have falls back.
  if (yesNo && answer != IDYES && answer != IDNO) answer = IDNO;
  if ((type & MB_TYPEMASK) == MB_OK) answer = IDOK;
  if ((type & MB_TYPEMASK) == MB_OKCANCEL && answer != IDOK) answer = IDCANCEL;
  return answer;
}

void HeadlessBackend::RunDialog(Window*, DialogModel& model) {
  Waited = true;
  DialogAnswer d;
  if (Dialogs.empty()) ReadAheadAnswers(true);
  // A script answers each dialog once. A dialog with nothing scripted for it takes its default
  // while the script goes on; at the script's end, or when the program asks the same dialog
  // again before the script has moved on (the installer asks until it likes the destination),
  // the default would be taken again and again, for ever.
  const int dialogId = model.Template().Id;
  if (Dialogs.empty() && !Error && (Script || !Lookahead.empty())) {
    const bool ended = Lookahead.empty() && (!Script || Script->peek() == EOF);
    const bool again = Defaulted && Defaulted->first == dialogId && Defaulted->second == LineNumber;
    if (ended || again)
      Error = "line " + std::to_string(LineNumber) + ": no dialog line left for dialog " +
              std::to_string(dialogId) + (again ? ", which the program asks again" : "");
    Defaulted = std::make_pair(dialogId, LineNumber);
  }
  if (!Dialogs.empty() && !Error) {
    d = Dialogs.front();
    Dialogs.pop_front();
    Defaulted.reset();
  }
  // The script's value goes in as a player would put it: typed into the edit box (which may
  // refuse some of it), or a click on the radio button it names.
  if (!Error && d.Result == IDOK && d.Value) {
    const DialogControl* edit = nullptr;
    for (const auto& c : model.Controls())
      if (c.Kind == ControlKind::Edit) edit = &c;
    long id = 0;
    if (edit) {
      const int editId = edit->Id;
      model.EditText(editId, ""); // the box opens with its text selected: typing replaces it
      model.Type(editId, *d.Value);
    } else {
      const DialogControl* c = nullptr;
      if (ParseInt(*d.Value, id) && id >= INT_MIN && id <= INT_MAX)
        c = model.Find(static_cast<int>(id));
      if (c && c->Kind == ControlKind::AutoRadioButton)
        model.Click(c->Id);
      else
        Error = "line " + std::to_string(d.Line) + ": dialog " + std::to_string(dialogId) +
                " has no radio button " + *d.Value;
    }
  }
  if (Error) {
    if (ScriptEnd) ScriptEnd();
    model.Key(DialogKey::Escape);
    return;
  }
  model.Key(d.Result == IDOK ? DialogKey::Enter : DialogKey::Escape);
}

} // namespace plat
