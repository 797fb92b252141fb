// The installer: its application, its one window (which installs on its first paint) and the
// destination dialog.
#pragma once

#include "platform/dde/ddeml.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

#include <cstdint>

class TInstallApp : public TApplication {
public:
  TInstallApp() : TApplication("Install Dicemere") {}
  void InitMainWindow() override;
};

// Dialog 2: the destination path in edit box 101, at most 27 characters.
class TPathnameDialog : public TDialog {
public:
  TPathnameDialog(TWindow* parent, TResId resId, char* destPath);
};

// The installer's exit status when the installation failed (a file or the program group).
constexpr int FailedInstallation = 1;

constexpr int FileNameSize = 15;
constexpr int MaxFiles = 15;
constexpr int DestPathSize = 28;

class TInstallWindow : public TFrameWindow {
public:
  TInstallWindow(TWindow* parent, const char* title);
  ~TInstallWindow() override;

  void Paint(HDC dc, bool erase, RECT& rect) override;
  const char* GetClassName() override { return "TInstallWindow"; }
  void GetWindowClass(WNDCLASS& wc) override;

  void RunInstallation();
  void CopyFiles();
  void CopyOneFile(const char* name);
  void CreateProgmanGroup();

  uint16_t InstallPending;
  uint16_t NotInstalled;
  HBITMAP Bitmap1 = nullptr;
  HBITMAP Bitmap2 = nullptr;
  char FileList[MaxFiles][FileNameSize] = {};
  int16_t FileCount;
  float ProgressStep;
  float ProgressLevel;
  int16_t ProgressTop;
  char DestPath[DestPathSize] = {};

private:
  void GiveUp(const char* text, const char* caption);
};

// The DDE callback: this client wants nothing from the program manager but its execution of
// the commands, so it answers no data to every transaction.
HDDEDATA DdeCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                     DWORD data1, DWORD data2);
