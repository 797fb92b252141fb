// Device contexts prepared for drawing the board: the game palette selected and realised in the
// window's context and in a memory context beside it for the save-under bitmaps.
#pragma once

#include "shell/yacht_window.h"

// A window context with the game palette selected and realised, and a memory context beside it
// for the save-under bitmaps; everything is put back when it goes.
struct BoardDC {
  // With dc given (a paint context) it is used and not released; otherwise the window's own.
  explicit BoardDC(TYachtWindow& w, HDC dc = nullptr) : Window(w), Borrowed(dc != nullptr) {
    Dc = dc ? dc : GetDC(w.GetHandle());
    OldPalette = SelectPalette(Dc, w.GamePalette, FALSE);
    RealizePalette(Dc);
    Mem = CreateCompatibleDC(Dc);
    OldMemPalette = SelectPalette(Mem, w.GamePalette, FALSE);
    RealizePalette(Mem);
  }
  ~BoardDC() {
    if (OldBitmap) SelectObject(Mem, OldBitmap);
    SelectPalette(Mem, OldMemPalette, FALSE);
    DeleteDC(Mem);
    SelectPalette(Dc, OldPalette, FALSE);
    if (!Borrowed) ReleaseDC(Window.GetHandle(), Dc);
  }
  BoardDC(const BoardDC&) = delete;
  BoardDC& operator=(const BoardDC&) = delete;

  void Use(TBitmap* bitmap) {
    HBITMAP previous = SelectObject(Mem, bitmap->GetHandle());
    if (!OldBitmap) OldBitmap = previous;
  }
  void Save(TBitmap* bitmap, int x, int y, int w, int h) {
    if (!bitmap) return;
    Use(bitmap);
    BitBlt(Mem, 0, 0, w, h, Dc, x, y, SRCCOPY);
  }
  void Restore(TBitmap* bitmap, int x, int y, int w, int h) {
    if (!bitmap) return;
    Use(bitmap);
    BitBlt(Dc, x, y, w, h, Mem, 0, 0, SRCCOPY);
  }

  TYachtWindow& Window;
  HDC Dc = nullptr;
  HDC Mem = nullptr;
  HPALETTE OldPalette = nullptr;
  HPALETTE OldMemPalette = nullptr;
  HBITMAP OldBitmap = nullptr;
  bool Borrowed = false;
};
