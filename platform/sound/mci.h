// The class library's MCI device class: a hidden window that receives MM_MCINOTIFY on the
// program's thread and hands it to an overridable notification function.
#pragma once

#include "platform/sound/mmsystem.h"
#include "platform/win/window.h"

#include <memory>

class TMci;

class TMciHiddenWindow : public TWindow {
public:
  explicit TMciHiddenWindow(TMci& mci);
  bool Find(const MSG& msg, LRESULT& result) override;

private:
  TMci& Mci;
};

class TMci {
public:
  TMci();
  virtual ~TMci();
  // Called for each MM_MCINOTIFY with its two parameters (the code and the device).
  virtual LRESULT MciNotify(WPARAM code, LPARAM device) { return 0; }
  // The callback value for an MCI parameter block: the hidden window.
  DWORD GetCallback() const;
  HWND GetNotifyWindow() const;
  bool IsWaitingForNotification() const { return WaitingForNotification; }
  void SetWaitingForNotification(bool waiting) { WaitingForNotification = waiting; }

private:
  friend class TMciHiddenWindow;
  std::unique_ptr<TMciHiddenWindow> Window;
  bool WaitingForNotification = false;
};
