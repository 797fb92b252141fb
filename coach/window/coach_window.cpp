// The coach's window: its layout, its small dice and its texts, drawn into a bitmap and copied
// onto the window in one piece, so that a redraw in the middle of a turn does not flicker.
#include "coach/window/coach_window.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace coach {

namespace {

constexpr COLORREF Paper = RGB(246, 240, 224), Ink = RGB(58, 38, 28), Faint = RGB(128, 112, 96),
                   Lost = RGB(160, 32, 32), Rule = RGB(196, 184, 160),
                   KeptFace = RGB(255, 255, 255), ThrownFace = RGB(214, 206, 190),
                   Mark = RGB(36, 110, 60);
// Line is the step from one row of text to the next; Margin is kept free at the left and right.
constexpr int Margin = 10, Line = 17;

// Rounds to the given number of decimals. snprintf cuts a longer number off at the buffer's end
// instead of writing past it.
std::string Fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The game's scoring rule takes 16-bit faces while the coach holds them as int, hence the copy.
int PointsOf(int category, const Faces& dice) {
  int16_t faces[NumDice];
  for (int i = 0; i < NumDice; ++i) faces[i] = static_cast<int16_t>(dice[i]);
  return CategoryValue(category, faces);
}

// Adding the face to '0' gives the right character only for a single digit, which faces 1 to 6
// are.
std::string FacesText(const Faces& dice) {
  std::string t;
  for (int f : dice) {
    if (!t.empty()) t += ' ';
    t += static_cast<char>('0' + f);
  }
  return t;
}

// Everything the window draws goes through one of these: a pen, a brush and the text colour
// selected for the call, the previous ones put back after it.
class Canvas {
public:
  // The font stays selected for the canvas's whole life and the destructor puts the old one back,
  // so a canvas must end before its DC is deleted. Transparent mode lets the background show
  // between the letters.
  Canvas(HDC dc, HFONT font) : Dc(dc) {
    OldFont = SelectObject(Dc, font);
    SetBkMode(Dc, TRANSPARENT);
  }
  ~Canvas() { SelectObject(Dc, OldFont); }

  void Fill(int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{left, top, right, bottom};
    FillRect(Dc, &r, brush);
    DeleteObject(brush);
  }
  // The old pen and brush are selected back before the deletes, because GDI objects must not be
  // deleted while a DC still has them selected.
  void Box(int left, int top, int right, int bottom, COLORREF edge, COLORREF inside) {
    HPEN pen = CreatePen(PS_SOLID, 1, edge);
    HBRUSH brush = CreateSolidBrush(inside);
    HPEN oldPen = SelectObject(Dc, pen);
    HBRUSH oldBrush = SelectObject(Dc, brush);
    Rectangle(Dc, left, top, right, bottom);
    SelectObject(Dc, oldPen);
    SelectObject(Dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  // The pen has the brush's colour, so the dot gets no outline of its own.
  void Dot(int x, int y, int size, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN oldPen = SelectObject(Dc, pen);
    HBRUSH oldBrush = SelectObject(Dc, brush);
    Ellipse(Dc, x, y, x + size, y + size);
    SelectObject(Dc, oldPen);
    SelectObject(Dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  int Width(const std::string& text) {
    SIZE s{};
    GetTextExtentPoint(Dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s.cx;
  }
  // Writes the text at x, y and answers where it ends.
  int Text(int x, int y, const std::string& text, COLORREF colour = Ink) {
    SetTextColor(Dc, colour);
    TextOut(Dc, x, y, text.c_str(), static_cast<int>(text.size()));
    return x + Width(text);
  }
  void TextRight(int right, int y, const std::string& text, COLORREF colour = Ink) {
    Text(right - Width(text), y, text, colour);
  }

  // A small die: white and framed in green when it stays on the table, grey when it is thrown.
  void Die(int x, int y, int face, bool kept) {
    constexpr int S = 26;
    // The green box is two pixels larger on each side and drawn first; the die then covers all of
    // it but the frame.
    if (kept) Box(x - 2, y - 2, x + S + 2, y + S + 2, Mark, Mark);
    Box(x, y, x + S, y + S, kept ? Ink : Faint, kept ? KeptFace : ThrownFace);
    const COLORREF pip = kept ? Ink : Faint;
    // Left, middle and right pip positions are 6 pixels apart and a pip is 5 wide, which leaves a
    // gap of one pixel between neighbours.
    const int l = x + 5, c = x + 11, r = x + 17, t = y + 5, m = y + 11, b = y + 17;
    auto p = [&](int px, int py) { Dot(px, py, 5, pip); };
    // The pips add up by face: odd faces have the centre, 2 and above one diagonal, 4 and above
    // the other, and 6 the two at mid-height. A 5 is thus the centre and both diagonals.
    if (face % 2 == 1) p(c, m);
    if (face >= 2) {
      p(l, t);
      p(r, b);
    }
    if (face >= 4) {
      p(r, t);
      p(l, b);
    }
    if (face == 6) {
      p(l, m);
      p(r, m);
    }
  }

private:
  HDC Dc;
  HFONT OldFont;
};

// "Ann, turn 3, roll 2"
std::string Where(const Review& r, const Moment& m) {
  return r.NameOf(m.Seat) + ", turn " + std::to_string(m.Turn) + ", roll " +
         std::to_string(m.Where.Roll);
}

} // namespace

std::string CategoryName(int category) {
  if (category < 1 || category > NumCategories) return {};
  std::string label(SheetLabels[category].Text, SheetLabels[category].Length);
  // Keeps only what stands before the first underscore. Without one, find gives npos and substr
  // keeps the whole label; the loop below then drops the spaces left at the end.
  label = label.substr(0, label.find('_'));
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

// Gives the kept dice by their faces, not their numbers: with dice 3 3 5 6 1 and dice 1 and 3
// kept, the text is "keep 3 5". KeptDice counts from 1, so the index is one less.
std::string Describe(const Action& a, const Faces& dice) {
  if (a.What == Action::Score)
    return "score " + CategoryName(a.Category) + " (" + std::to_string(PointsOf(a.Category, dice)) +
           ")";
  std::vector<int> kept = a.KeptDice();
  if (kept.empty()) return "throw all five";
  std::string t = "keep";
  for (int d : kept) t += " " + std::to_string(dice[d - 1]);
  return t;
}

TCoachWindow::TCoachWindow(const Review& review)
    : TFrameWindow(nullptr, "Dicemere coach"), R(review) {
  Attr.X = WindowX;
  Attr.Y = WindowY;
  // The outer size that gives the client area its size (a frame without a menu).
  Attr.W = WindowWidth + 8;
  Attr.H = WindowHeight + 28;
  SetBkgndColor(Paper);
  const LOGFONT lf = LetteringFont();
  Font = CreateFontIndirect(&lf);
}

TCoachWindow::~TCoachWindow() {
  if (Font) DeleteObject(Font);
}

// Null until the window exists. The pointer leads into the window's own data, so it must not be
// kept beyond the window's life.
const plat::Framebuffer* TCoachWindow::Pixels() const {
  HWND w = GetHandle();
  return w ? &w->Client : nullptr;
}

// The whole client area is drawn each time, whatever part was asked for.
void TCoachWindow::Paint(HDC dc, bool, RECT&) { DrawAll(dc); }

// Draws at once instead of waiting for a paint message, so the new picture is there when the call
// returns. A missing, destroyed or hidden window is left alone.
void TCoachWindow::Redraw() {
  HWND w = GetHandle();
  if (!w || w->Destroyed || !w->Visible) return;
  HDC dc = GetDC(w);
  DrawAll(dc);
  ReleaseDC(w, dc);
}

void TCoachWindow::DrawAll(HDC windowDc) {
  HWND w = GetHandle();
  const int width = w->Client.Width, height = w->Client.Height;
  HDC dc = CreateCompatibleDC(windowDc);
  // Made from the window's DC because a fresh memory DC holds a monochrome bitmap in GDI, and a
  // bitmap compatible with that would lose the colours.
  HBITMAP picture = CreateCompatibleBitmap(windowDc, width, height);
  HBITMAP oldPicture = SelectObject(dc, picture);
  {
    // The enclosing block ends the canvas, and so puts the old font back, before the DC is deleted
    // below.
    Canvas c(dc, Font);
    c.Fill(0, 0, width, height, Paper);
    const int right = width - Margin;
    int y = 8;
    // Moves y on by 12 pixels in all, 4 above the line and 8 from its top to the next text.
    auto rule = [&] {
      y += 4;
      c.Fill(Margin, y, right, y + 1, Rule);
      y += 8;
    };

    if (R.Over()) {
      c.Text(Margin, y, "The game is over. Best play from an empty sheet:");
      y += Line;
      // Every seat's Best is the same value for an empty sheet, so the first summary serves for
      // all. The check covers a game whose seat range is empty.
      c.Text(Margin, y,
             Fixed(R.Summary().empty() ? 0 : R.Summary()[0].Best, 2) + " points expected.");
      y += Line;
      for (const SeatSummary& s : R.Summary()) {
        rule();
        c.Text(Margin, y, R.NameOf(s.Seat) + ": " + std::to_string(s.Total) + " on the sheet");
        y += Line;
        c.Text(Margin, y,
               "Decisions worth " + Fixed(s.Expected, 2) + " against " + Fixed(s.Best, 2) +
                   " best");
        y += Line;
        c.Text(Margin, y, "Points lost over " + std::to_string(s.Decisions) + " decisions:");
        // A loss under 0.005 shows as 0.00, so it gets the colour of best play; the same limit is
        // used wherever a loss is coloured.
        c.TextRight(right, y, Fixed(s.Lost, 2), s.Lost < 0.005 ? Mark : Lost);
        y += Line;
        if (s.Costliest.empty()) {
          c.Text(Margin, y, "Every decision was best play.", Faint);
          y += Line;
        }
        for (const Judged& j : s.Costliest) {
          c.Text(Margin, y,
                 "Turn " + std::to_string(j.At.Turn) + ", roll " + std::to_string(j.At.Where.Roll) +
                     ": " + FacesText(j.At.Where.Dice));
          c.TextRight(right, y, "-" + Fixed(j.Loss(), 2), Lost);
          y += Line;
          c.Text(Margin + 12, y,
                 Describe(j.Chosen, j.At.Where.Dice) + "; best " +
                     Describe(j.Best, j.At.Where.Dice),
                 Faint);
          y += Line;
        }
      }
    } else {
      // After a roll: what best play does with it.
      std::optional<Judged> advice = R.Advice();
      if (advice) {
        c.Text(Margin, y, Where(R, advice->At));
        y += Line + 4;
        c.Text(Margin, y, "Best play: " + Describe(advice->Best, advice->At.Where.Dice));
        y += Line + 4;
        // A Score has no kept bits, so without this test all five dice would be drawn grey as if
        // to be thrown.
        const bool scoring = advice->Best.What == Action::Score;
        for (int i = 0; i < NumDice; ++i)
          c.Die(Margin + 2 + i * 36, y, advice->At.Where.Dice[i],
                scoring || (advice->Best.Kept & (1 << i)));
        // A die is 26 high and its frame reaches 2 below it, which leaves 8 pixels before the
        // text.
        y += 36;
        c.Text(Margin, y,
               scoring ? "All five stay: score them now."
                       : "Framed dice stay on the table; throw the grey ones.",
               Faint);
        y += Line;
        c.Text(Margin, y, "Expected total with best play from here:");
        c.TextRight(right, y, Fixed(advice->ValueBest, 2));
        y += Line;
      } else {
        c.Text(Margin, y, "Roll the dice: the coach shows best play", Faint);
        y += Line;
        c.Text(Margin, y, "after every roll.", Faint);
        y += Line;
      }
      rule();
      // The decision just taken, against the best.
      if (const std::optional<Judged>& last = R.Last()) {
        const Judged& j = *last;
        c.Text(Margin, y, "Last decision: " + Where(R, j.At));
        y += Line;
        c.Text(Margin + 12, y,
               FacesText(j.At.Where.Dice) + ": " + Describe(j.Chosen, j.At.Where.Dice));
        y += Line;
        c.Text(Margin, y, "Its expected total:");
        c.TextRight(right, y, Fixed(j.ValueChosen, 2));
        y += Line;
        c.Text(Margin, y, "Best play's (" + Describe(j.Best, j.At.Where.Dice) + "):");
        c.TextRight(right, y, Fixed(j.ValueBest, 2));
        y += Line;
        const double loss = j.Loss();
        if (loss < 0.005) {
          c.Text(Margin, y, "Best play: no points lost.", Mark);
        } else {
          c.Text(Margin, y, "Points lost:", Lost);
          c.TextRight(right, y, Fixed(loss, 2), Lost);
        }
        y += Line;
      }
      rule();
      // So far this game, per seat.
      for (const SeatSummary& s : R.Summary()) {
        // Seats that have not yet decided anything would only show zeros.
        if (s.Decisions == 0) continue;
        c.Text(Margin, y, R.NameOf(s.Seat) + ": " + std::to_string(s.Total) + " points");
        c.TextRight(right, y, s.Lost < 0.005 ? "nothing lost" : Fixed(s.Lost, 2) + " lost",
                    s.Lost < 0.005 ? Mark : Lost);
        y += Line;
      }
    }
  }
  // The only write to the window, made once the picture is complete.
  BitBlt(windowDc, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before it is deleted, so the old one goes back first.
  SelectObject(dc, oldPicture);
  DeleteObject(picture);
  DeleteDC(dc);
}

// Builds in order of need: the review refers to the solver and the window shows the review. The
// solver works out all its values here, before the window appears.
void Coach::Start(std::function<void(const Judged&)> onJudged) {
  S = std::make_unique<Solver>();
  Rev = std::make_unique<Review>(*S);
  Win = std::make_unique<TCoachWindow>(*Rev);
  Win->Create();
  // The observer holds this object's address, so the object must neither move nor end before Stop
  // removes the observer.
  play::SetDecisionObserver([this, onJudged](const play::Decision& d) {
    // The report is taken in first, so the redraw shows it and the callback runs with the window
    // up to date. Only a Keep or a Score yields a judgement; the callback may be empty, and
    // calling an empty std::function would throw.
    std::optional<Judged> judged = Rev->Take(d);
    Win->Redraw();
    if (judged && onJudged) onJudged(*judged);
  });
}

// The observer goes first, so that no report can reach objects being freed; the rest goes in the
// reverse order of Start, each user before what it uses. Without a Start before it, the null check
// and the resets leave nothing to do but clear the observer.
void Coach::Stop() {
  play::SetDecisionObserver({});
  if (Win) Win->Destroy();
  Win.reset();
  Rev.reset();
  S.reset();
}

} // namespace coach
