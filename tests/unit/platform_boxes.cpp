// Message boxes are laid out by the platform, with its own font metrics, the same on every
// backend: wide enough for the longest line, the buttons and the caption with the title bar's
// buttons beside it (a short game-over text once cut "Game Over" short on the desktop).
#include "platform/win/dialog_model.h"
#include "records/topten.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

namespace {

bool Inside(const RECT& in, int width, int height) {
  return in.left >= 0 && in.top >= 0 && in.right <= width && in.bottom <= height &&
         in.left < in.right && in.top < in.bottom;
}

// A line's width with its tabs moved on to the box's stops: what follows a tab (the names of
// the game-over box) must fit as well.
int Expanded(const LOGFONT& font, const std::string& line, int stop) {
  int x = 0;
  for (size_t from = 0;;) {
    const size_t tab = line.find('\t', from);
    x += plat::TextWidth(font, line.substr(from, tab == std::string::npos ? tab : tab - from));
    if (tab == std::string::npos) return x;
    x = (x / stop + 1) * stop;
    from = tab + 1;
  }
}

TEST(MessageBoxLayout, IsWideEnoughForItsCaptionTextAndButtons) {
  const int16_t totals[NumSeats] = {0, 210, 180, 150, 0};
  const char names[4][NameSize] = {"Ann", "Bo", "Cy", "Di"};
  struct Case {
    std::string Text, Caption;
    UINT Type;
  };
  const Case cases[] = {
      {records::GameOverText(2, totals, names), "Game Over", MB_OK},
      {records::GameOverText(3, totals, names), "Game Over", MB_OK},
      {"x", "A caption far longer than the text of its box", MB_OK},
      {"Do you want to quit?", "Quit", MB_YESNO},
      {"line one\nand a much longer second line of the text", "", MB_OK | MB_ICONEXCLAMATION},
  };
  const LOGFONT font = plat::SystemFont();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption + ": " + c.Text);
    const plat::MessageBoxLayout box = plat::LayoutMessageBox(c.Text, c.Caption, c.Type);
    // The caption beside an icon and three title-bar buttons of a line's height each.
    EXPECT_GE(box.Width, plat::TextWidth(font, c.Caption) + 4 * plat::TextHeight(font));
    ASSERT_GT(box.TabStop, plat::TextWidth(font, "288"));
    ASSERT_TRUE(Inside(box.Text, box.Width, box.Height));
    size_t start = 0;
    for (;;) {
      const size_t nl = c.Text.find('\n', start);
      EXPECT_LE(Expanded(font, c.Text.substr(start, nl - start), box.TabStop),
                box.Text.right - box.Text.left);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    ASSERT_FALSE(box.Buttons.empty());
    for (size_t i = 0; i < box.Buttons.size(); ++i) {
      EXPECT_TRUE(Inside(box.Buttons[i].Rect, box.Width, box.Height));
      EXPECT_GE(box.Buttons[i].Rect.top, box.Text.bottom);
      if (i) { EXPECT_GT(box.Buttons[i].Rect.left, box.Buttons[i - 1].Rect.right); }
    }
    if (c.Type & 0xF0) {
      EXPECT_TRUE(Inside(box.Icon, box.Width, box.Height));
      EXPECT_LE(box.Icon.right, box.Text.left);
    }
  }
}

// Escape and the close box answer Cancel, or OK in a box of OK alone; a box of Yes and No has
// no answer for them (and so no close box): only Y, N or a button answers it.
TEST(MessageBoxLayout, OffersTheButtonsAndKeysOfItsType) {
  struct Case {
    UINT Type;
    std::vector<int> Buttons;
    int Escape;
    bool CloseBox;
    std::map<char, int> Keys; // the letters with an answer: the buttons' mnemonics
  };
  for (const Case& c : {Case{MB_OK, {IDOK}, IDOK, true, {}},
                        Case{MB_YESNO, {IDYES, IDNO}, 0, false, {{'y', IDYES}, {'n', IDNO}}},
                        Case{MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL, true, {}}}) {
    SCOPED_TRACE(c.Type);
    const plat::MessageBoxLayout box = plat::LayoutMessageBox("text", "caption", c.Type);
    std::vector<int> ids;
    for (const auto& b : box.Buttons) ids.push_back(b.Id);
    EXPECT_EQ(ids, c.Buttons);
    EXPECT_TRUE(box.Buttons.front().Default);
    EXPECT_EQ(box.EscapeId, c.Escape);
    EXPECT_EQ(box.CloseBox, c.CloseBox);
    EXPECT_EQ(box.KeyAnswer(plat::MessageBoxLayout::EscapeKey), c.Escape);
    std::map<char, int> keys;
    for (int k = 1; k < 0x100; ++k)
      if (const int id = box.KeyAnswer(k)) {
        if (std::islower(k)) keys[static_cast<char>(k)] = id;
        if (std::isupper(k)) { EXPECT_EQ(id, box.KeyAnswer(std::tolower(k))) << "either case"; }
        if (!std::isalpha(k) && k != plat::MessageBoxLayout::EscapeKey) ADD_FAILURE() << k;
      }
    EXPECT_EQ(keys, c.Keys);
  }
}

} // namespace
