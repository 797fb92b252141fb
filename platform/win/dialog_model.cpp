// The dialog and message-box rules every backend shares: layout in pixels from dialog units and
// the platform's font metrics, radio groups, disabled controls, edit limits and fitting.
#include "platform/win/dialog_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

LOGFONT Named(const char* face, int pixels, int weight) {
  LOGFONT lf;
  lf.lfHeight = pixels;
  lf.lfWeight = weight;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return lf;
}

// Measures through a memory context, so the numbers are the ones TextOut draws with.
struct Measure {
  explicit Measure(const LOGFONT& lf)
      : Dc(CreateCompatibleDC(nullptr)), Font(CreateFontIndirect(&lf)) {
    if (Dc && Font) Old = SelectObject(Dc, Font);
  }
  ~Measure() {
    if (Dc && Old) SelectObject(Dc, Old);
    if (Font) DeleteObject(Font);
    if (Dc) DeleteDC(Dc);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  int Width(const std::string& s) const {
    SIZE size{};
    if (!Dc || !GetTextExtentPoint(Dc, s.data(), static_cast<int>(s.size()), &size)) return 0;
    return size.cx;
  }
  int Height() const {
    const int h = Dc ? TextCellHeight(Dc) : -1;
    return h < 0 ? 16 : h;
  }
  HDC Dc;
  HFONT Font;
  HFONT Old = nullptr;
};

// Dialog units: a quarter of the font's average letter width across, an eighth of its height
// down.
struct BaseUnits {
  double X, Y;
};
BaseUnits UnitsOf(const LOGFONT& lf) {
  Measure m(lf);
  const int letters = m.Width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return BaseUnits{letters / 52.0, static_cast<double>(m.Height())};
}
int Px(int du, double base, int per) { return static_cast<int>(std::lround(du * base / per)); }

bool IsRadio(ControlKind k) { return k == ControlKind::AutoRadioButton; }
bool IsPush(ControlKind k) {
  return k == ControlKind::PushButton || k == ControlKind::DefPushButton;
}

// An edit box's frame and the margins it keeps around its text: one pixel of border on each
// side, one of margin, and one column for the caret at the end.
constexpr int EditBorder = 1, EditMargin = 1, Caret = 1;

} // namespace

LOGFONT SystemFont() { return Named("Liberation Sans", 16, FW_BOLD); }

LOGFONT DialogFont(const DialogTemplate& t) {
  if (!t.FontFace || t.FontPoints <= 0) return SystemFont();
  // Points at 96 dots an inch; a negative height asks for the character height.
  return Named(t.FontFace, -static_cast<int>(std::lround(t.FontPoints * 96.0 / 72.0)), FW_NORMAL);
}

int TextWidth(const LOGFONT& font, const std::string& text) { return Measure(font).Width(text); }
int TextHeight(const LOGFONT& font) { return Measure(font).Height(); }

// ---- message boxes --------------------------------------------------------------------------

namespace {

std::string StripMnemonic(const char* label) {
  std::string out;
  for (const char* p = label; *p; ++p)
    if (*p != '&' || p[1] == '&') out += *p == '&' ? *++p : *p;
  return out;
}

char MnemonicOf(const char* label) {
  for (const char* p = label; *p; ++p)
    if (*p == '&') {
      if (p[1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
      ++p;
    }
  return 0;
}

} // namespace

int MessageBoxLayout::KeyAnswer(int key) const {
  if (key == EscapeKey) return EscapeId;
  if (key <= 0 || key > 0xFF || !std::isalnum(key)) return 0;
  const char letter = static_cast<char>(std::tolower(key));
  for (const Button& b : Buttons)
    if (MnemonicOf(b.Label) == letter) return b.Id;
  return 0;
}

MessageBoxLayout LayoutMessageBox(const std::string& text, const std::string& caption, UINT type) {
  const LOGFONT font = SystemFont();
  Measure m(font);
  const int line = m.Height();
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // A tab moves on to the next stop, every eight average letters, so that columns such as the
  // totals and names of the game-over box line up and the text after a tab is measured too.
  const int tabStop = std::max(1, static_cast<int>(std::lround(8 * UnitsOf(font).X)));
  int textWidth = 0;
  for (auto& l : lines) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    int x = 0;
    for (size_t from = 0;;) {
      const size_t tab = l.find('\t', from);
      x += m.Width(l.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      x = (x / tabStop + 1) * tabStop;
      from = tab + 1;
    }
    textWidth = std::max(textWidth, x);
  }
  const int textHeight = line * static_cast<int>(lines.size());

  MessageBoxLayout box;
  box.TabStop = tabStop;
  struct Choice {
    int Id;
    const char* Label;
  };
  std::vector<Choice> choices;
  switch (type & MB_TYPEMASK) {
  case MB_YESNO:
    // No Cancel: Escape and the close box do nothing, so a quick Escape never answers a
    // question for the player.
    choices = {{IDYES, "&Yes"}, {IDNO, "&No"}};
    box.EscapeId = 0;
    box.CloseBox = false;
    break;
  case MB_OKCANCEL:
    choices = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    box.EscapeId = IDCANCEL;
    break;
  default:
    choices = {{IDOK, "OK"}};
    box.EscapeId = IDOK;
    break;
  }

  constexpr int Margin = 16, Gap = 8, IconSize = 32;
  const bool icon = (type & 0xF0) != 0;
  const int buttonH = line + 10;
  int buttonW = 64;
  for (const Choice& s : choices) buttonW = std::max(buttonW, m.Width(StripMnemonic(s.Label)) + 16);
  const int buttonsW =
      static_cast<int>(choices.size()) * buttonW + (static_cast<int>(choices.size()) - 1) * Gap;
  // The title bar holds the caption beside the window menu's icon and the buttons, each about
  // a line's height, with a margin each side. Room is kept for an icon and three buttons: some
  // window managers draw minimise and maximise whatever the box asks for, and openbox then cut
  // "Game Over" to "Ga... er".
  const int captionW = m.Width(caption) + 2 * Margin + 4 * (line + Gap);
  const int textLeft = Margin + (icon ? IconSize + Margin : 0);
  box.Width = std::max({textLeft + textWidth + Margin, buttonsW + 2 * Margin, captionW});
  const int bodyH = std::max(textHeight, icon ? IconSize : 0);
  box.Text = RECT{textLeft, Margin + (bodyH - textHeight) / 2, textLeft + textWidth,
                  Margin + (bodyH - textHeight) / 2 + textHeight};
  if (icon)
    box.Icon = RECT{Margin, Margin + (bodyH - IconSize) / 2, Margin + IconSize,
                    Margin + (bodyH - IconSize) / 2 + IconSize};
  box.IconKind = type & 0xF0;
  const int buttonsTop = Margin + bodyH + Margin;
  int x = (box.Width - buttonsW) / 2;
  for (size_t i = 0; i < choices.size(); ++i) {
    box.Buttons.push_back({choices[i].Id, choices[i].Label,
                           RECT{x, buttonsTop, x + buttonW, buttonsTop + buttonH}, i == 0});
    x += buttonW + Gap;
  }
  box.Height = buttonsTop + buttonH + Margin;
  return box;
}

// ---- dialogs --------------------------------------------------------------------------------

DialogModel::DialogModel(DialogRun& r) : run(r), LogFont(DialogFont(*r.Template)) {
  const DialogTemplate& t = *run.Template;
  const BaseUnits u = UnitsOf(LogFont);
  auto rect = [&u](int x, int y, int w, int h) {
    const int left = Px(x, u.X, 4), top = Px(y, u.Y, 8);
    return RECT{left, top, left + Px(w, u.X, 4), top + Px(h, u.Y, 8)};
  };
  FrameInfo.Caption = t.Caption ? t.Caption : "";
  const RECT client = rect(t.X, t.Y, t.W, t.H);
  FrameInfo.X = client.left;
  FrameInfo.Y = client.top;
  FrameInfo.Width = client.right - client.left;
  FrameInfo.Height = client.bottom - client.top;
  FrameInfo.Sizable = (t.Style & WS_THICKFRAME) != 0;
  FrameInfo.CloseBox = (t.Style & WS_SYSMENU) != 0;
  // A dialog's own style word: these bits are the title bar's buttons there, not group marks.
  FrameInfo.MinimizeBox = (t.Style & WS_MINIMIZEBOX) != 0;
  FrameInfo.MaximizeBox = (t.Style & WS_MAXIMIZEBOX) != 0;
  FrameInfo.SystemModal = (t.Style & DS_SYSMODAL) != 0;

  int group = 0;
  bool haveDefault = false;
  for (const DialogItemTemplate& item : t.Items) {
    if (item.Style & WS_GROUP || Items.empty()) ++group;
    DialogControl c;
    c.Id = item.Id;
    c.Kind = item.Kind;
    c.Rect = rect(item.X, item.Y, item.W, item.H);
    c.Enabled = (item.Style & WS_DISABLED) == 0;
    c.TabStop = item.Kind != ControlKind::Static && (item.Style & WS_TABSTOP) != 0;
    c.Border = (item.Style & WS_BORDER) != 0;
    c.Align = item.Kind == ControlKind::Static ? static_cast<int>(item.Style & 3) : 0;
    c.Group = group;
    c.Default = item.Kind == ControlKind::DefPushButton && !haveDefault;
    haveDefault |= c.Default;
    auto state = run.Controls.find(item.Id);
    if (item.Kind == ControlKind::Edit) {
      c.Text = state != run.Controls.end() ? state->second.Text : std::string();
    } else {
      c.Text = item.Text ? item.Text : "";
      if (IsRadio(item.Kind) && state != run.Controls.end()) c.Checked = state->second.Checked;
    }
    Items.push_back(std::move(c));
  }
}

const DialogControl* DialogModel::Find(int id) const {
  for (const auto& c : Items)
    if (c.Id == id) return &c;
  return nullptr;
}

DialogControl* DialogModel::Get(int id) { return const_cast<DialogControl*>(Find(id)); }

int DialogModel::FirstFocus() const {
  for (const auto& c : Items)
    if (c.TabStop && c.Enabled) return c.Id;
  return 0;
}

int DialogModel::EditRoom(int id) const {
  const DialogControl* c = Find(id);
  if (!c) return 0;
  const int border = c->Border ? EditBorder : 0;
  return (c->Rect.right - c->Rect.left) - 2 * border - 2 * EditMargin - Caret;
}

bool DialogModel::Accepts(int id, const std::string& text) const {
  const DialogControl* c = Find(id);
  if (!c || c->Kind != ControlKind::Edit || !c->Enabled) return false;
  for (unsigned char ch : text)
    if (ch < 0x20 || ch == 0x7F) return false;
  auto state = run.Controls.find(id);
  const int limit = state != run.Controls.end() ? state->second.TextLimit : 0;
  if (limit > 0 && text.size() > static_cast<size_t>(limit)) return false;
  const DialogItemTemplate* item = nullptr;
  for (const auto& i : run.Template->Items)
    if (i.Id == id) item = &i;
  if (item && (item->Style & ES_AUTOHSCROLL) == 0 && TextWidth(LogFont, text) > EditRoom(id))
    return false;
  return true;
}

bool DialogModel::EditText(int id, const std::string& text) {
  if (Done || !Accepts(id, text)) return false;
  DialogControl* c = Get(id);
  if (c->Text != text) {
    c->Text = text;
    run.Controls[id].Text = text;
    ++Changes;
  }
  return true;
}

size_t DialogModel::Type(int id, const std::string& chars) {
  const DialogControl* c = Find(id);
  if (!c) return 0;
  std::string text = c->Text;
  size_t taken = 0;
  for (char ch : chars) {
    if (!EditText(id, text + ch)) continue;
    text += ch;
    ++taken;
  }
  return taken;
}

bool DialogModel::Edit(int id, const std::string& text) {
  const DialogControl* c = Find(id);
  if (!c || Done) return false;
  if (EditText(id, text)) return true;
  const std::string old = c->Text;
  // The part both keep at their start and at their end; between them the edit's removal from
  // the old text and its insertion into the new one.
  size_t head = 0;
  while (head < old.size() && head < text.size() && old[head] == text[head]) ++head;
  size_t tail = 0;
  while (tail < old.size() - head && tail < text.size() - head &&
         old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
    ++tail;
  const std::string inserted = text.substr(head, text.size() - head - tail);
  std::string now = old.substr(0, head) + old.substr(old.size() - tail);
  bool taken = now != old && EditText(id, now);
  if (now != old && !taken) return false;
  size_t at = head;
  for (char ch : inserted) {
    std::string next = now;
    next.insert(at, 1, ch);
    if (!EditText(id, next)) continue;
    now = std::move(next);
    ++at;
    taken = true;
  }
  return taken;
}

void DialogModel::Click(int id) {
  DialogControl* c = Get(id);
  if (Done || !c || !c->Enabled) return;
  if (IsRadio(c->Kind)) {
    for (auto& other : Items) {
      if (!IsRadio(other.Kind) || other.Group != c->Group) continue;
      const bool on = &other == c;
      if (other.Checked != on) {
        other.Checked = on;
        run.Controls[other.Id].Checked = on;
        ++Changes;
      }
    }
  } else if (IsPush(c->Kind) && (id == IDOK || id == IDCANCEL)) {
    End(id);
  }
}

int DialogModel::Key(DialogKey key, int focusId) {
  if (Done) return focusId;
  switch (key) {
  case DialogKey::Escape: End(IDCANCEL); return focusId;
  case DialogKey::Enter: break;
  case DialogKey::Up:
  case DialogKey::Left: return Walk(focusId, false);
  case DialogKey::Down:
  case DialogKey::Right: return Walk(focusId, true);
  }
  if (const DialogControl* f = Find(focusId); f && IsPush(f->Kind) && f->Enabled) {
    Click(focusId);
    return focusId;
  }
  for (const auto& c : Items)
    if (c.Default && c.Enabled) {
      Click(c.Id);
      return focusId;
    }
  // No default button: OK is the dialog's default command, with or without a button for it.
  End(IDOK);
  return focusId;
}

int DialogModel::Walk(int focusId, bool forward) {
  const DialogControl* f = Find(focusId);
  if (!f || f->Kind == ControlKind::Edit) return focusId;
  // The group's members in template order; the walk goes round them from the focused one.
  std::vector<const DialogControl*> group;
  size_t at = 0;
  for (const auto& c : Items) {
    if (c.Group != f->Group) continue;
    if (&c == f) at = group.size();
    group.push_back(&c);
  }
  const size_t n = group.size();
  for (size_t step = 1; step < n; ++step) {
    const DialogControl* c = group[(forward ? at + step : at + n - step) % n];
    if (c->Kind == ControlKind::Static || !c->Enabled) continue;
    if (IsRadio(c->Kind)) Click(c->Id);
    return c->Id;
  }
  return focusId;
}

void DialogModel::Close() {
  if (FrameInfo.CloseBox) End(IDCANCEL);
}

void DialogModel::End(int result) {
  if (Done) return;
  Done = true;
  run.Result = result;
  ++Changes;
}

} // namespace plat
