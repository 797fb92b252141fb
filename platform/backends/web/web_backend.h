// The web page's backend: the board on a canvas, menus, boxes and dialogs as page elements,
// the page's clock and pointer, Web Audio. The game's blocking calls suspend the WebAssembly
// stack (Asyncify) and return to the browser until a timer, a click or a key wakes them.
#pragma once

#include "platform/backend.h"
#include "platform/win/window.h"

#include <map>
#include <string>

namespace plat::web {

enum class PageEvent : int; // the page's events (page_events.h, written from events.list)

class WebBackend : public Backend {
public:
  // seed >= 0: the clock's seconds start there, as dm-replay's --seed does (the page's ?seed=N).
  explicit WebBackend(long seed);

  void WindowCreated(Window& w) override;
  void WindowDestroyed(Window& w) override;
  void Present(Window& w) override;
  void MenuChanged(Window& w) override;
  void TitleChanged(Window& w) override;
  void OpenMenuBar(Window& w) override;
  void OpenMenuPopup(Window& w, int index) override;
  void PlayPiece(const std::string& dosPath, bool fromStart) override;
  void StopPiece() override;
  bool PumpEvents(bool wait) override;
  int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                 UINT type) override;
  void RunDialog(Window* owner, DialogModel& model) override;
  void SetCursor(const CursorObject* cursor) override;
  DWORD TickCount() override;
  void WaitUntil(DWORD tick) override;
  int64_t TimeSeconds() override;
  bool WinHelp(Window* owner, const std::string& hostPath, const std::string& dosName, UINT command,
               DWORD data) override;

private:
  void DialogEvent(PageEvent kind, int id, int arg);
  bool DrainEvents();
  void SearchHelp();
  DialogModel* Dialog = nullptr; // the dialog that is open
  Window* Board = nullptr;       // the first visible window: the board, with its menu and input
  Window* Side = nullptr;        // a second one, shown in a panel beside the board (the coach)
  long Seed;
  double StartMs;
  std::map<const CursorObject*, std::string> CursorUrls;
};

} // namespace plat::web
