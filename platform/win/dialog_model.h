// A running dialog as every backend shows it. The platform lays the template out in pixels with
// its own font metrics and decides every rule (which radio buttons exclude each other, what a
// disabled control ignores, which text an edit box takes, what Enter, Escape and the close box
// do); a backend draws Controls() at their rectangles, reports what the user did through the
// event calls, and stops when Ended() is true. So a name refused on one host is refused on all.
//
// A backend's part, in order:
//   1. Frame(): caption, client size in pixels, where it goes, which title-bar buttons it has.
//   2. Controls(): kind, text, rectangle, enabled, checked, tab stop, default button.
//   3. Events: EditText when an edit box's text would change (refused: keep the old text),
//      Click on a button, Key for Enter, Escape and the arrows (with the focused control; put
//      the focus where Key answers), Close for the close box. After each event, read
//      Controls() again (Version() counts the changes).
//   4. When Ended(), Result() is the code the dialog ended with.
#pragma once

#include "platform/win/dialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A message box as every backend lays it out (the buttons in order, left to right).
struct MessageBoxLayout {
  int Width = 0, Height = 0; // client area in pixels
  RECT Text{};               // where the text goes, one line per '\n'
  int TabStop = 0;           // a tab in the text moves on to the next multiple of this
  RECT Icon{};               // empty when the box has none
  UINT IconKind = 0;         // the MB_ICON bits of its type
  struct Button {
    int Id;            // IDOK, IDCANCEL, IDYES, IDNO
    const char* Label; // with '&' before its mnemonic letter ("&Yes"); OK and Cancel have none
    RECT Rect;
    bool Default;
  };
  std::vector<Button> Buttons;
  // What Escape and the close box answer: Cancel where the box has it, OK in a box of OK
  // alone; 0 in a box of Yes and No, where they do nothing and only a button answers.
  int EscapeId = IDOK;
  // The title bar: a close button where it answers something, never minimise or maximise.
  bool CloseBox = true;

  // What a key pressed in the box answers, or 0 when it does nothing: a letter (either case,
  // without Alt, since nothing in a box takes typing) answers the button whose mnemonic it is,
  // EscapeKey answers EscapeId. (Enter presses the focused button: the backend's to know.)
  static constexpr int EscapeKey = 0x1B;
  int KeyAnswer(int key) const;
};

// The font dialogs and boxes use when they name none, and the one they name (points at 96 dots
// an inch); LOGFONT heights in pixels.
LOGFONT DialogFont(const DialogTemplate& t);
LOGFONT SystemFont();

// Pixel width of a text in a font, measured by the platform's own text layer.
int TextWidth(const LOGFONT& font, const std::string& text);
int TextHeight(const LOGFONT& font);

// The box's size and places: wide enough for its longest line, its buttons and its caption
// (with the title bar's buttons beside it).
MessageBoxLayout LayoutMessageBox(const std::string& text, const std::string& caption, UINT type);

enum class DialogKey { Enter, Escape, Up, Down, Left, Right };

struct DialogFrameInfo {
  std::string Caption;
  int X = 0, Y = 0;          // client origin, in pixels from the owner's client origin
  int Width = 0, Height = 0; // client size in pixels
  bool Sizable = false;      // a sizing border (WS_THICKFRAME)
  bool CloseBox = false;     // only with a system menu
  bool MinimizeBox = false, MaximizeBox = false;
  bool SystemModal = false;
};

struct DialogControl {
  int Id = 0;
  ControlKind Kind = ControlKind::Static;
  std::string Text; // label, or an edit box's current text (Latin-1 bytes)
  RECT Rect{};      // pixels in the dialog's client area
  bool Enabled = true;
  bool Checked = false; // radio buttons
  bool TabStop = false;
  bool Default = false; // the button Enter presses when no push button has the focus
  bool Border = false;  // edit boxes
  int Align = 0;        // statics: 0 left, 1 centre, 2 right
  int Group = 0;        // radio buttons of one group exclude each other
};

class DialogModel {
public:
  // The controls start from run's states (the transfer buffer's values).
  explicit DialogModel(DialogRun& run);

  const DialogTemplate& Template() const { return *run.Template; }
  const DialogFrameInfo& Frame() const { return FrameInfo; }
  const std::vector<DialogControl>& Controls() const { return Items; }
  const DialogControl* Find(int id) const;
  const LOGFONT& Font() const { return LogFont; }
  // The control that takes the focus when the dialog opens: the first enabled tab stop.
  int FirstFocus() const;
  uint32_t Version() const { return Changes; }

  // Whether an edit box would take this as its whole text: Latin-1 bytes without control
  // characters, no more than its limit, and (without automatic scrolling) no wider than its
  // room in pixels.
  bool Accepts(int id, const std::string& text) const;
  // Replaces an edit box's text; answers false and changes nothing when it is refused.
  bool EditText(int id, const std::string& text);
  // Types characters at the end of an edit box's text, as keys would: each one the box refuses
  // is dropped (a narrower one after it may still fit). Answers how many it took.
  size_t Type(int id, const std::string& chars);
  // An edit a host made of the box's text at once (a paste, an input method's word): what it
  // removed goes, and what it inserted is typed where it went, character by character, so that
  // a paste longer than the box takes is cut to what the box takes, and a character the box
  // refuses is dropped as a typed one is. Answers false when nothing of it was taken.
  bool Edit(int id, const std::string& text);
  // A click on a control: a radio button is checked (and the others of its group unchecked),
  // OK and Cancel end the dialog. Disabled controls ignore it.
  void Click(int id);
  // Enter presses the focused push button, else the default button, else OK; Escape cancels.
  // An arrow walks the focused control's group (Down and Right forward, Up and Left back, round
  // from its last control to its first), passing over statics and disabled controls, and checks
  // a radio button it lands on; in an edit box the arrows are the box's own. Answers the control
  // that has the focus afterwards.
  int Key(DialogKey key, int focusId = 0);
  // The title bar's close box: cancels when the dialog has a system menu, else does nothing.
  void Close();
  // The host could not show the dialog or lost it: ends with cancel.
  void Abandon() { End(IDCANCEL); }

  bool Ended() const { return Done; }
  int Result() const { return run.Result; }

  // Pixels of the room an edit box's text has (what Accepts measures against).
  int EditRoom(int id) const;

private:
  DialogControl* Get(int id);
  int Walk(int focusId, bool forward);
  void End(int result);
  DialogRun& run;
  DialogFrameInfo FrameInfo;
  std::vector<DialogControl> Items;
  LOGFONT LogFont;
  uint32_t Changes = 0;
  bool Done = false;
};

} // namespace plat
