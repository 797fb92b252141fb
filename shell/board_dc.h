// Device contexts prepared for drawing the board: the game palette selected and realised in the
// window's context and in a memory context beside it for the save-under bitmaps, and the
// window's context set up for writing on the score sheet.
#pragma once

#include "core/yacht_window.h"

#include <string>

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

// A window context with the palette selected and realised, and the sheet font in transparent
// mode: what the sheet's writing operations share.
struct SheetDC {
  explicit SheetDC(TYachtWindow& w) : Window(w) {
    Dc = GetDC(w.GetHandle());
    OldPalette = SelectPalette(Dc, w.GamePalette, FALSE);
    RealizePalette(Dc);
    OldFont = SelectObject(Dc, w.SheetFont);
    OldMode = SetBkMode(Dc, TRANSPARENT);
    OldColour = CurrentTextColour();
  }
  ~SheetDC() {
    SetTextColor(Dc, OldColour);
    SetBkMode(Dc, OldMode);
    SelectObject(Dc, OldFont);
    SelectPalette(Dc, OldPalette, FALSE);
    ReleaseDC(Window.GetHandle(), Dc);
  }
  SheetDC(const SheetDC&) = delete;
  SheetDC& operator=(const SheetDC&) = delete;
  // The context's text colour: read by setting another and putting it back.
  COLORREF CurrentTextColour() {
    COLORREF c = SetTextColor(Dc, 0);
    SetTextColor(Dc, c);
    return c;
  }
  int Width(const std::string& s) {
    SIZE size;
    GetTextExtentPoint(Dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
  }
  void Write(int x, int y, const std::string& s, COLORREF colour) {
    SetTextColor(Dc, colour);
    TextOut(Dc, x, y, s.c_str(), static_cast<int>(s.size()));
  }
  TYachtWindow& Window;
  HDC Dc;
  HPALETTE OldPalette;
  HFONT OldFont;
  int OldMode;
  COLORREF OldColour;
};
