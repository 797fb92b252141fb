// What a host supplies to the platform layer: presenting pixels, input, the modal UI, pointers,
// the clock and the help viewer. Everything else is decided in the platform itself.
#pragma once

#include "platform/win/dialog_model.h"
#include "platform/win/record.h"
#include "platform/win/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

struct CursorObject;

class Backend {
public:
  virtual ~Backend() = default;

  // Windows: shown when created, hidden and forgotten when destroyed.
  virtual void WindowCreated(Window& w) = 0;
  virtual void WindowDestroyed(Window& w) = 0;
  // Shows the window's Dirty rectangle of its client framebuffer now.
  virtual void Present(Window& w) = 0;
  // The menu's check marks or texts changed (DrawMenuBar).
  virtual void MenuChanged(Window& w) {}
  virtual void TitleChanged(Window& w) {}
  // The platform decided that the keyboard opens the menu bar: the first title is highlighted,
  // the arrows walk the bar and its popups, Enter chooses and Escape leaves.
  virtual void OpenMenuBar(Window& w) {}
  // A press on the menu bar made while the program was busy has reached it: the popup of the
  // bar's title at place `index` opens, as if pressed now.
  virtual void OpenMenuPopup(Window& w, int index) {}

  // Waits for host events (when wait is true) and turns them into posted input with PostInput,
  // stamped with the time each happened.
  // Answers false when the host has nothing more to deliver (the script ended).
  virtual bool PumpEvents(bool wait) = 0;
  // Wakes a PumpEvents that waits; may be called from any thread (a message was posted).
  virtual void Wake() {}

  // Modal UI. Each runs until answered; the platform has disabled the owner meanwhile, and has
  // presented what was drawn before (as before PumpEvents and WaitUntil): a backend shows only
  // what it is given.
  virtual int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                         UINT type) = 0;
  // Shows the dialog's controls and feeds the user's edits, clicks and keys into it until it
  // has ended (see dialog_model.h); the rules are the model's, not the host's.
  virtual void RunDialog(Window* owner, DialogModel& dialog) = 0;

  virtual void SetCursor(const CursorObject* cursor) = 0;

  // Clock: milliseconds since start, a wait that spends no processor time, and the wall
  // clock's seconds (the game seeds its random numbers from them).
  virtual DWORD TickCount() = 0;
  // A pause: handles no message, but input arriving meanwhile is posted at once (PostInput),
  // so that it waits in the queue with its own time, not in the host.
  virtual void WaitUntil(DWORD tick) = 0;
  virtual int64_t TimeSeconds() = 0;

  // The help viewer: answers false when the file cannot be shown (after telling the user).
  virtual bool WinHelp(Window* owner, const std::string& hostPath, const std::string& dosName,
                       UINT command, DWORD data) = 0;

  // Whether sound goes to the host's audio device; a backend without one only records it.
  virtual bool HasAudioOutput() { return true; }

  // The sequencer's piece where the platform has no synthesiser for it: a backend that plays
  // it another way starts it (from the start, or on from where it stopped), stops it, and calls
  // MciDeliverEndOfPiece when it has ended. By default the piece plays silently.
  virtual void PlayPiece(const std::string& dosPath, bool fromStart) {}
  virtual void StopPiece() {}
};

// The program's thread only: it finishes the drawing held back before the host sees pixels.
Backend& TheBackend();
void SetBackend(std::unique_ptr<Backend> backend);
bool HasBackend();
// From any thread (the audio and loader threads): these touch neither the drawing nor the queue.
void WakeBackend();
bool BackendHasAudioOutput();

} // namespace plat
