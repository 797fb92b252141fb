// The headless backend: a script instead of a user, a virtual clock, no display and no sound
// card; the screenshots are the same framebuffer pixels a player sees.
#pragma once

#include "platform/backend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <utility>

namespace plat {

class HeadlessBackend : public Backend {
public:
  explicit HeadlessBackend(int64_t startSeconds);

  // The script: read line by line whenever the program waits for input.
  void SetScript(std::istream* script) { Script = script; }
  // "dump" asks this for the program's state as a JSON object.
  void SetDumpHandler(std::function<std::string()> dump) { Dump = std::move(dump); }
  // The window that clicks, keys and commands go to (default: the application's main window).
  void SetTarget(std::function<HWND()> target) { Target = std::move(target); }
  // Names of click targets ("cup", "die 2", "row Choice"): the program answers the point in
  // its window's client area, or sets why and answers nothing.
  using TargetResolver =
      std::function<std::optional<POINT>(const std::string& name, std::string& why)>;
  void SetTargetResolver(TargetResolver resolve) { Resolve = std::move(resolve); }
  // Set when a script line was malformed: the line number and a message.
  const std::optional<std::string>& ScriptError() const { return Error; }
  std::string ShotDirectory;
  // Set: every wait first records what the target window shows while the program waits,
  // {"pause":MS,"pixels":CHECKSUM}, so that each frame an animation holds can be compared.
  bool RecordPauses = false;

  // Answers queued directly (tests without a script).
  void QueueAnswer(int answer) { Answers.push_back(answer); }
  struct DialogAnswer {
    int Result = IDOK;
    std::optional<std::string> Value;
    int Line = 0; // the script's line that gave it (0: queued directly)
  };
  // Called when a dialog cannot be answered from the script (the script has ended, or the
  // program asks the dialog again with nothing scripted for it; a line before it was malformed;
  // its value names no control of the dialog), with ScriptError set: dm-replay ends the run
  // there, for the dialog would be answered the same way for ever or not as the script says.
  // Without it, the dialog is cancelled.
  void SetScriptEnd(std::function<void()> end) { ScriptEnd = std::move(end); }
  void QueueDialog(DialogAnswer a) { Dialogs.push_back(std::move(a)); }
  // Runs one script line (what PumpEvents does for each line); answers false with ScriptError
  // set when it is malformed.
  bool RunLine(const std::string& line);
  bool WriteShot(const std::string& file);

  void WindowCreated(Window& w) override {}
  void WindowDestroyed(Window& w) override {}
  void Present(Window& w) override { w.Dirty = RECT{}; }
  void OpenMenuBar(Window& w) override;
  bool PumpEvents(bool wait) override;
  int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                 UINT type) override;
  void RunDialog(Window* owner, DialogModel& dialog) override;
  void SetCursor(const CursorObject* cursor) override {}
  DWORD TickCount() override { return Tick; }
  void WaitUntil(DWORD tick) override;
  int64_t TimeSeconds() override { return StartSeconds + Tick / 1000; }
  bool HasAudioOutput() override { return false; }
  bool WinHelp(Window* owner, const std::string& hostPath, const std::string& dosName, UINT command,
               DWORD data) override {
    return true;
  }

private:
  HWND TargetWindow();
  // Posts a script line's input, stamped with the script's moment.
  void PostScripted(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
  bool NextLine(std::string& line);
  // A box or dialog with nothing scripted for it takes the answer and dialog lines that follow
  // in the script, so that a script may give them after the command that opens the box.
  void ReadAheadAnswers(bool forDialog);
  std::deque<std::string> Lookahead;
  int64_t StartSeconds;
  DWORD Tick = 0;
  DWORD InputTime = 0; // when the last scripted input happened
  bool Waited = true;  // a wait (or the start) since then: the next input comes at Tick
  std::istream* Script = nullptr;
  int LineNumber = 0;
  bool Posted = false;
  std::deque<int> Answers;
  std::deque<DialogAnswer> Dialogs;
  // The last dialog that took its default, and the script's line number then.
  std::optional<std::pair<int, int>> Defaulted;
  std::function<std::string()> Dump;
  std::function<HWND()> Target;
  std::function<void()> ScriptEnd;
  TargetResolver Resolve;
  std::optional<std::string> Error;
  bool BarOpen = false; // F10 or Alt opened the menu bar, and nothing has left it since
};

} // namespace plat
