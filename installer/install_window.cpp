// The installer's window: the destination dialog at construction, then on the first paint the
// directories, the copying of the game's files with the progress bar, and the program group.
#include "installer/install_window.h"

#include "installer/progress.h"
#include "platform/files/dosdir.h"
#include "platform/files/lzexpand.h"
#include "platform/sound/piece_rendering.h"

#include <cstring>
#include <string>

namespace {

const char* const GameFiles[MaxFiles] = {
    "install.exe", "dm.exe",       "dm.hlp",       "zelvo.mid",   "cup.wav",
    "dicecup.wav", "manydice.wav", "moredice.wav", "onedice.wav", "pen.wav",
    "rattle1.wav", "rattle2.wav",  "uninstal.txt", "readme.bat",  "readme.txt"};

constexpr int MaxDirectoryLevels = 13;

// LZCopy results other than a missing source, an uncreatable destination and a failed write
// (a read error, a damaged compressed file, too little memory) are tried again on the same
// handles this many times in all, then reported as an unreadable source.
constexpr int CopyAttempts = 3;

bool HandledCopyResult(LONG r) {
  return r >= 0 || r == LZERROR_BADINHANDLE || r == LZERROR_BADOUTHANDLE || r == LZERROR_WRITE;
}

} // namespace

void TInstallApp::InitMainWindow() {
  SetMainWindow(new TInstallWindow(nullptr, "Install Dicemere"));
}

TPathnameDialog::TPathnameDialog(TWindow* parent, TResId resId, char* destPath)
    : TDialog(parent, resId) {
  new TEdit(this, 101, DestPathSize); // owned by the dialog
  SetTransferBuffer(destPath);
}

TInstallWindow::TInstallWindow(TWindow* parent, const char* title) : TFrameWindow(parent, title) {
  InstallPending = 1;
  NotInstalled = 0;
  Attr.X = 70;
  Attr.Y = 90;
  Attr.W = 500;
  Attr.H = 320;
  SetBkgndColor(RGB(0, 0, 255));
  ProgressTop = static_cast<int16_t>(ProgressStart);
  ProgressLevel = ProgressStart;
  HINSTANCE instance = GetModule()->GetInstance();
  Bitmap1 = LoadBitmap(instance, "BITMAP_1");
  Bitmap2 = LoadBitmap(instance, "BITMAP_2");
  std::strcpy(DestPath, "C:\\dicemr");
  for (int i = 0; i < MaxFiles; ++i) std::strcpy(FileList[i], GameFiles[i]);
  FileCount = MaxFiles;
  ProgressStep = ProgressStepFor(FileCount);

  for (;;) {
    if (GetModule()->ExecDialog(new TPathnameDialog(this, 2, DestPath)) == IDCANCEL) {
      NotInstalled = 1;
      MessageBox(GetHandle(), "Program not installed", "Exit", MB_OK);
      break;
    }
    // A desktop entry's command line takes a percent sign only doubled, and not every launcher
    // undoes that: a menu item in such a folder may never start. The dialog asks again.
    if (!std::strchr(DestPath, '%')) break;
    MessageBox(GetHandle(),
               "The menu cannot start the game from a folder\n"
               "whose name has a % sign.  Please choose\n"
               "another folder.",
               "Install", MB_OK);
  }
}

TInstallWindow::~TInstallWindow() {
  if (Bitmap1) DeleteObject(Bitmap1);
  if (Bitmap2) DeleteObject(Bitmap2);
}

void TInstallWindow::GetWindowClass(WNDCLASS& wc) {
  TFrameWindow::GetWindowClass(wc);
  wc.hIcon = LoadIcon(GetModule()->GetInstance(), "ICON_1");
}

void TInstallWindow::Paint(HDC dc, bool, RECT&) {
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP old = nullptr;
  if (Bitmap1) {
    old = SelectObject(memory, Bitmap1);
    BitBlt(dc, 260, 140, 247, 150, memory, 0, 0, SRCCOPY);
  }
  if (Bitmap2) {
    HBITMAP previous = SelectObject(memory, Bitmap2);
    if (!old) old = previous;
    BitBlt(dc, 25, 55, 34, 206, memory, 0, 0, SRCCOPY);
  }
  if (old) SelectObject(memory, old);

  if (InstallPending) {
    InstallPending = 0;
    RunInstallation();
  }

  if (IsWindow(GetHandle()) && !GetHandle()->Destroyed) {
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH oldBrush = SelectObject(dc, brush);
    HPEN oldPen = SelectObject(dc, pen);
    Rectangle(dc, 29, ProgressBarTop(ProgressTop), 40, 260);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
  }
  DeleteDC(memory);
}

void TInstallWindow::RunInstallation() {
  if (NotInstalled) {
    CloseWindow();
    return;
  }
  CopyFiles();
  if (!NotInstalled) CreateProgmanGroup();
}

void TInstallWindow::CopyFiles() {
  // The directories, level by level; one that exists already is no failure, and one that
  // cannot be made shows up as the first file's copy failing.
  size_t length = std::strlen(DestPath);
  if (length > 0 && DestPath[length - 1] == '\\') DestPath[--length] = 0;
  int levels = 0;
  for (size_t i = 0; i < length && levels < MaxDirectoryLevels; ++i)
    if (DestPath[i] == '\\') ++levels;
  for (int k = 1; k <= levels; ++k) {
    // Up to, not including, the (k + 1)-th backslash; the whole path when there is none.
    size_t end = length;
    int seen = 0;
    for (size_t i = 0; i < length; ++i) {
      if (DestPath[i] == '\\' && ++seen == k + 1) {
        end = i;
        break;
      }
    }
    plat::DosMkdir(std::string(DestPath, end));
  }

  HDC dc = GetDC(GetHandle());
  for (int i = 0; i < FileCount && !NotInstalled; ++i) {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HPEN bluePen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH oldBrush = SelectObject(dc, blue);
    HPEN oldPen = SelectObject(dc, bluePen);
    Rectangle(dc, 110, 110, 310, 140);
    SetBkMode(dc, TRANSPARENT);
    std::string status = std::string("Copying ") + FileList[i];
    TextOut(dc, 110, 110, status.c_str(), static_cast<int>(status.size()));

    AdvanceProgress(ProgressLevel, ProgressTop, ProgressStep);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN redPen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, red);
    SelectObject(dc, redPen);
    Rectangle(dc, 29, ProgressBarTop(ProgressTop), 40, 260);

    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(blue);
    DeleteObject(bluePen);
    DeleteObject(red);
    DeleteObject(redPen);
    CopyOneFile(FileList[i]);
  }
  ReleaseDC(GetHandle(), dc);
  // The game draws its lettering with font files of its own, which it finds in its folder:
  // they follow the fifteen files, with the same messages should one fail, but without a status
  // line or a step of the bar, which the fifteen have filled.
  for (const std::string& font : plat::BundledFontFiles())
    if (!NotInstalled) CopyOneFile(font.c_str());
  // So does the build's rendering of its piece, which it plays instead of synthesising it.
  for (int i = 0; i < FileCount && !NotInstalled; ++i) {
    const std::string name = FileList[i];
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mid") == 0)
      CopyOneFile(plat::RenderingName(name).c_str());
  }
}

void TInstallWindow::GiveUp(const char* text, const char* caption) {
  MessageBox(GetHandle(), text, caption, MB_OK);
  NotInstalled = 1;
  if (Bitmap1) {
    DeleteObject(Bitmap1);
    Bitmap1 = nullptr;
  }
  DestroyWindow(GetHandle());
  // Whoever started the installer (a script, a package's helper) learns that it failed.
  PostQuitMessage(FailedInstallation);
}

void TInstallWindow::CopyOneFile(const char* name) {
  std::string dest = std::string(DestPath) + "\\" + name;
  OFSTRUCT sourceInfo, destInfo;
  HFILE source = LZOpenFile(name, &sourceInfo, OF_READ);
  HFILE target = LZOpenFile(dest.c_str(), &destInfo, OF_CREATE);
  LONG result = LZCopy(source, target);
  for (int attempt = 1; !HandledCopyResult(result) && attempt < CopyAttempts; ++attempt)
    result = LZCopy(source, target);

  if (result == LZERROR_BADINHANDLE) {
    GiveUp("Can't find source file", name);
  } else if (result == LZERROR_BADOUTHANDLE) {
    GiveUp("Can't create destination file\n"
           "There may be insufficient space to create the\n"
           "desination file.  Make sure enough space\n"
           " is available and re-install.\n",
           "Error");
  } else if (result == LZERROR_WRITE) {
    GiveUp("There is insufficient space to create the\n"
           "destination file.  Make sure enough space\n"
           "is available and re-install.\n",
           "Error");
  } else if (result < 0) {
    GiveUp("Can't read source file", name);
  }
  // A copy that failed never reached the file's name (the expanding copy writes beside it), so
  // nothing cut is left for the game to load later, and a file installed before stays.
  if (source >= 0) LZClose(source);
  if (target >= 0) LZClose(target);
}
