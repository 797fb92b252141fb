// The same dialog inputs through the headless backend (a script's "dialog ok VALUE") and through
// the desktop backend (keys typed into the edit box, clicks on the buttons or arrow keys) end
// with the same code and the same transfer buffer: the rules are the platform's, not a host's.
#include "platform/backends/headless/headless.h"
#include "platform/backends/headless_entry.h"
#include "platform/backends/qt/qt_backend.h"
#include "platform/files/byte_order.h"
#include "platform/res/resources.h"
#include "platform/win/dialog_model.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

void RegisterGameResources();

namespace {

using plat::ControlKind;

// Two radio groups (the second starts at 203), a disabled button, and an edit box that scrolls
// and so takes text wider than itself.
constexpr DWORD Tab = WS_TABSTOP;
const plat::DialogTemplate Groups{
    900,
    "Groups",
    10,
    10,
    160,
    90,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,
    0,
    {
        {201, ControlKind::AutoRadioButton, "North", 5, 4, 60, 12, Tab | WS_GROUP},
        {202, ControlKind::AutoRadioButton, "South", 5, 16, 60, 12, Tab},
        {203, ControlKind::AutoRadioButton, "East", 80, 4, 60, 12, Tab | WS_GROUP},
        {204, ControlKind::AutoRadioButton, "West", 80, 16, 60, 12, Tab | WS_DISABLED},
        {1, ControlKind::PushButton, "Ok", 60, 70, 24, 14, Tab},
    }};
const plat::DialogTemplate Scrolling{
    901,
    "Scrolling",
    10,
    10,
    100,
    40,
    WS_POPUP | WS_CAPTION,
    nullptr,
    0,
    {
        {101, ControlKind::Edit, "", 4, 4, 30, 12, WS_BORDER | ES_AUTOHSCROLL | Tab},
        {1, ControlKind::DefPushButton, "OK", 40, 22, 24, 14, Tab},
    }};
const plat::ResourceEntry TestTemplates[] = {
    {plat::ResourceType::Dialog, nullptr, 900, &Groups, sizeof Groups},
    {plat::ResourceType::Dialog, nullptr, 901, &Scrolling, sizeof Scrolling},
};

const plat::DialogTemplate& TemplateOf(int id) {
  return *static_cast<const plat::DialogTemplate*>(
      plat::FindResource(plat::ResourceType::Dialog, id)->Data);
}

// A dialog whose controls are the template's radio buttons and edit box, in template order.
class AnyDialog : public TDialog {
public:
  AnyDialog(int id, void* buffer, UINT textLength) : TDialog(nullptr, id) {
    for (const auto& item : TemplateOf(id).Items) {
      if (item.Kind == ControlKind::AutoRadioButton) new TRadioButton(this, item.Id);
      if (item.Kind == ControlKind::Edit) new TEdit(this, item.Id, textLength);
    }
    SetTransferBuffer(buffer);
  }
};

struct Case {
  const char* Name;
  int Dialog;
  std::vector<uint8_t> Buffer; // what the dialog opens with
  UINT TextLength;             // of the edit box, when there is one
  int Result;                  // IDOK or IDCANCEL, as the script's dialog line gives it
  std::optional<std::string> Value;
  // The desktop walks to the value's radio button with these arrows ("U", "D", "L", "R") from
  // the control that has the focus as the dialog opens, instead of clicking it.
  const char* Arrows = nullptr;
};

struct Outcome {
  int Result;
  std::vector<uint8_t> Buffer;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "result " << o.Result << ", buffer";
  for (uint8_t b : o.Buffer) out << ' ' << int(b);
  return out;
}

Outcome Run(const Case& c) {
  std::vector<uint8_t> buffer = c.Buffer;
  AnyDialog dialog(c.Dialog, buffer.data(), c.TextLength);
  int result = dialog.Execute();
  return {result, buffer};
}

Outcome Headless(const Case& c) {
  plat::HeadlessBackend& backend = plat::InstallHeadlessBackend(0);
  backend.QueueDialog({c.Result, c.Value});
  return Run(c);
}

void SendKey(QWidget* to, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &release);
}

// What a player does on the desktop for the script's line: Escape; or type the value into the
// edit box (its text selected, as it opens) or click the radio button it names; then Enter.
void Play(QDialog* dlg, const Case& c) {
  if (c.Result != IDOK) {
    SendKey(dlg, Qt::Key_Escape);
    return;
  }
  if (c.Value) {
    if (auto* edit = dlg->findChild<QLineEdit*>()) {
      edit->setFocus();
      edit->selectAll();
      for (char ch : *c.Value) SendKey(edit, 0, QString(QChar::fromLatin1(ch)));
    } else if (c.Arrows) {
      for (const char* a = c.Arrows; *a; ++a) {
        const int key = *a == 'U'   ? Qt::Key_Up
                        : *a == 'D' ? Qt::Key_Down
                        : *a == 'L' ? Qt::Key_Left
                                    : Qt::Key_Right;
        QWidget* focus = dlg->focusWidget();
        SendKey(focus ? focus : dlg, key);
      }
    } else {
      const int id = std::stoi(*c.Value);
      for (const auto& item : TemplateOf(c.Dialog).Items)
        if (item.Id == id)
          for (auto* b : dlg->findChildren<QRadioButton*>())
            if (b->text() == QString::fromLatin1(item.Text)) b->click();
    }
  }
  SendKey(dlg, Qt::Key_Return);
}

Outcome Desktop(const Case& c) {
  plat::SetBackend(std::make_unique<plat::qt::QtBackend>());
  bool played = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (played) return;
    if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      played = true;
      Play(dlg, c);
    }
  });
  poll.start();
  Outcome o = Run(c);
  EXPECT_TRUE(played) << "the desktop dialog never showed";
  return o;
}

std::vector<uint8_t> Words(std::initializer_list<int> w) {
  std::vector<uint8_t> out;
  for (int v : w) plat::AppendLe16(out, static_cast<uint16_t>(v));
  return out;
}

std::vector<uint8_t> Text(const std::string& s, size_t size) {
  std::vector<uint8_t> out(size, 0);
  std::memcpy(out.data(), s.data(), std::min(s.size(), size - 1));
  return out;
}

class DialogBackends : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    RegisterGameResources();
    plat::RegisterResources(TestTemplates, std::size(TestTemplates));
  }
  void TearDown() override { plat::SetBackend(nullptr); }
};

TEST_F(DialogBackends, TheSameInputsEndTheSameWay) {
  const std::vector<Case> cases = {
      {"name typed", 104, Text("Player 1", 9), 9, IDOK, "Anna"},
      {"name kept", 104, Text("Player 1", 9), 9, IDOK, std::nullopt},
      {"name cut at its limit", 105, Text("Player 2", 9), 9, IDOK, "Longer than eight"},
      {"name cut at the box's width", 106, Text("Player 3", 9), 9, IDOK, "WWWWWWWW"},
      {"a narrow letter after a refused wide one", 106, Text("", 9), 9, IDOK, "MMMMMMi"},
      {"name cancelled", 107, Text("Player 4", 9), 9, IDCANCEL, std::nullopt},
      {"disabled variant", 101, Words({1, 0, 0, 0}), 0, IDOK, "102"},
      {"seating", 108, Words({1, 0, 0, 0, 0}), 0, IDOK, "104"},
      {"seating cancelled", 108, Words({1, 0, 0, 0, 0}), 0, IDCANCEL, std::nullopt},
      {"seating walked by the arrows", 108, Words({1, 0, 0, 0, 0}), 0, IDOK, "104", "DDRDU"},
      {"the arrows go round their group", 900, Words({1, 0, 1, 0}), 0, IDOK, "202", "L"},
      {"groups exclude within themselves", 900, Words({1, 0, 1, 0}), 0, IDOK, "202"},
      {"disabled in its group", 900, Words({1, 0, 1, 0}), 0, IDOK, "204"},
      {"a scrolling box takes a wide text", 901, Text("", 9), 9, IDOK, "WWWWWWWW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Outcome headless = Headless(c);
    const Outcome desktop = Desktop(c);
    EXPECT_EQ(headless, desktop);
  }
}

// The rules themselves, seen once through the model: what the cases above must agree on.
TEST_F(DialogBackends, TheRulesAreThePlatforms) {
  auto outcome = [](const Case& c) { return Headless(c); };
  // Limit and width: eight characters at most, and no more W's than the box shows.
  EXPECT_EQ(outcome({"", 105, Text("", 9), 9, IDOK, "Longer than eight"}).Buffer,
            Text("Longer t", 9));
  const auto wide = outcome({"", 106, Text("", 9), 9, IDOK, "WWWWWWWW"}).Buffer;
  const size_t ws = std::strlen(reinterpret_cast<const char*>(wide.data()));
  EXPECT_GT(ws, 2u);
  EXPECT_LT(ws, 8u);
  EXPECT_EQ(outcome({"", 901, Text("", 9), 9, IDOK, "WWWWWWWW"}).Buffer, Text("WWWWWWWW", 9));
  // Groups: a click unchecks only its own group's buttons; a disabled button stays as it was.
  EXPECT_EQ(outcome({"", 900, Words({1, 0, 1, 0}), 0, IDOK, "202"}).Buffer, Words({0, 1, 1, 0}));
  EXPECT_EQ(outcome({"", 900, Words({1, 0, 1, 0}), 0, IDOK, "204"}).Buffer, Words({1, 0, 1, 0}));
  // Arrows: round the focused control's group, over disabled controls, checking the radio
  // button they reach; a push button only takes the focus; an edit box keeps its arrows.
  plat::DialogRun run;
  run.Template = &TemplateOf(900);
  run.Controls[201].Checked = run.Controls[203].Checked = true;
  plat::DialogModel groups(run);
  auto checked = [&groups](int id) { return groups.Find(id)->Checked; };
  EXPECT_EQ(groups.Key(plat::DialogKey::Down, 201), 202);
  EXPECT_TRUE(checked(202) && !checked(201) && checked(203));
  EXPECT_EQ(groups.Key(plat::DialogKey::Right, 202), 201);
  EXPECT_TRUE(checked(201) && !checked(202));
  EXPECT_EQ(groups.Key(plat::DialogKey::Down, 203), IDOK);
  EXPECT_TRUE(checked(203) && !checked(204));
  EXPECT_EQ(groups.Key(plat::DialogKey::Up, IDOK), 203);
  EXPECT_EQ(groups.Key(plat::DialogKey::Left, 203), IDOK);
  EXPECT_FALSE(groups.Ended());
  plat::DialogRun named;
  named.Template = &TemplateOf(104);
  named.Controls[101].Text = "Anna";
  plat::DialogModel name(named);
  EXPECT_EQ(name.Key(plat::DialogKey::Down, 101), 101);
  EXPECT_EQ(name.Find(101)->Text, "Anna");
  // Cancel leaves the buffer as it was.
  EXPECT_EQ(outcome({"", 108, Words({1, 0, 0, 0, 0}), 0, IDCANCEL, std::nullopt}),
            (Outcome{IDCANCEL, Words({1, 0, 0, 0, 0})}));
}

// An edit made at once (a paste, an input method's word) is typed where it went: cut to what
// the box takes, a refused character dropped, the text around it kept.
TEST_F(DialogBackends, AnEditMadeAtOnceIsTypedWhereItWent) {
  struct Case {
    const char* Name;
    const char* Before;
    std::string Edit;
    const char* After;
  } cases[] = {
      {"a paste past the limit", "", "Longer than eight", "Longer t"},
      {"a paste into the middle", "Anna", "AnXXXXXXXna", "AnXXXXna"},
      {"a paste over a selection", "Anna", "Bo", "Bo"},
      {"a refused byte inside a paste", "", "Z\x7fo\x7f\xeb", "Zo\xeb"},
      {"only a refused byte", "Ann", "Ann\x7f", "Ann"},
      {"a deletion", "Anna", "Aa", "Aa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    plat::DialogRun run;
    run.Template = &TemplateOf(105);
    run.Controls[101].Text = c.Before;
    run.Controls[101].TextLimit = 8; // the game's name buffer less its end
    plat::DialogModel model(run);
    model.Edit(101, c.Edit);
    EXPECT_EQ(model.Find(101)->Text, c.After);
  }
  // And what fits the box's width: the W's stop where typed ones stop.
  plat::DialogRun run;
  run.Template = &TemplateOf(106);
  plat::DialogModel typed(run), pasted(run);
  typed.Type(101, "WWWWWWWW");
  EXPECT_TRUE(pasted.Edit(101, "WWWWWWWW"));
  EXPECT_EQ(pasted.Find(101)->Text, typed.Find(101)->Text);
  EXPECT_LT(pasted.Find(101)->Text.size(), 8u);
}

// The frame offers what the style gives: the name dialogs have no system menu, so no close box,
// and the close box of the choice dialogs cancels.
TEST_F(DialogBackends, TheFrameFollowsTheStyle) {
  plat::DialogRun run;
  run.Template = &TemplateOf(104);
  plat::DialogModel name(run);
  EXPECT_FALSE(name.Frame().CloseBox);
  EXPECT_FALSE(name.Frame().MinimizeBox || name.Frame().MaximizeBox);
  EXPECT_TRUE(name.Frame().Sizable);
  name.Close();
  EXPECT_FALSE(name.Ended());

  plat::DialogRun choice;
  choice.Template = &TemplateOf(101);
  plat::DialogModel option(choice);
  EXPECT_TRUE(option.Frame().CloseBox);
  EXPECT_FALSE(option.Frame().MinimizeBox || option.Frame().MaximizeBox || option.Frame().Sizable);
  option.Close();
  EXPECT_TRUE(option.Ended());
  EXPECT_EQ(option.Result(), IDCANCEL);
}

// A message box's keys, typed on the desktop and given to the headless backend as a script's
// "answer key L" and "answer escape" lines: a button's mnemonic answers it, Escape answers only
// where the box has an answer for it (Cancel, or OK alone), and a key that does nothing leaves
// the box open for the next.
TEST_F(DialogBackends, BoxesAnswerTheirKeysAlike) {
  struct BoxCase {
    UINT Type;
    std::vector<std::string> Keys; // letters, or "esc"
    int Answer;
  };
  const BoxCase cases[] = {
      {MB_YESNO, {"y"}, IDYES},        {MB_YESNO, {"N"}, IDNO},
      {MB_YESNO, {"esc", "y"}, IDYES}, {MB_YESNO, {"q", "esc", "5", "n"}, IDNO},
      {MB_OK, {"q", "esc"}, IDOK},     {MB_OKCANCEL, {"o", "esc"}, IDCANCEL},
  };
  for (const BoxCase& c : cases) {
    std::string trace = std::to_string(c.Type) + ":";
    for (const auto& k : c.Keys) trace += " " + k;
    SCOPED_TRACE(trace);

    plat::HeadlessBackend& headless = plat::InstallHeadlessBackend(0);
    for (const auto& k : c.Keys)
      ASSERT_TRUE(headless.RunLine(k == "esc" ? "answer escape" : "answer key " + k));
    EXPECT_EQ(MessageBox(nullptr, "Do you want to quit?", "Quit", c.Type), c.Answer);

    plat::SetBackend(std::make_unique<plat::qt::QtBackend>());
    size_t typed = 0;
    int idle = 0;
    bool stuck = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      if (typed == c.Keys.size()) {
        // Still open a second after its last key: ended by a click, and the case fails.
        if (++idle == 200 && (stuck = true))
          if (auto* b = box->findChild<QPushButton*>()) b->click();
        return;
      }
      QWidget* to = box->focusWidget() ? box->focusWidget() : box;
      const std::string& k = c.Keys[typed++];
      if (k == "esc")
        SendKey(to, Qt::Key_Escape);
      else
        SendKey(to, Qt::Key_A + (std::tolower(k[0]) - 'a'), QString::fromLatin1(k.c_str()));
      // A box that has no answer for the close box stays open when it is closed.
      if (c.Type == MB_YESNO && typed == 1) box->close();
    });
    poll.start();
    EXPECT_EQ(MessageBox(nullptr, "Do you want to quit?", "Quit", c.Type), c.Answer);
    EXPECT_EQ(typed, c.Keys.size()) << "the box ended before its last key";
    EXPECT_FALSE(stuck) << "the keys left the box open";
  }
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The desktop backend on Qt's offscreen platform, whatever display there is.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
