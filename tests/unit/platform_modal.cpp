// The order of messages around a modal box or dialog, written as the expected sequence: the
// owner's handler runs to its end while the box is open, what is not input (a posted message,
// a paint) is handled by the box's loop meanwhile, input the user gives the disabled owner is
// dropped, and input that was already waiting is handled after the handler that opened the box.
#include "platform/backends/headless/headless.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void RegisterGameResources();

namespace {

constexpr UINT WM_NOTE = WM_USER + 1; // stands for the music's notification: not input
constexpr UINT OpenBox = 1, OpenDialog = 2;

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string Name(const MSG& m) {
  switch (m.message) {
  case WM_COMMAND: return "command " + std::to_string(LOWORD(m.wParam));
  case WM_LBUTTONDOWN: return "click";
  case WM_CHAR: return std::string("char ") + static_cast<char>(m.wParam);
  case WM_NOTE: return "note";
  case WM_CLOSE: return "close";
  case WM_PAINT: return "paint";
  default: return "message " + std::to_string(m.message);
  }
}

class Owner : public TFrameWindow {
public:
  Owner() : TFrameWindow(nullptr, "Owner") {
    Attr.W = 100;
    Attr.H = 80;
  }
  bool Find(const MSG& m, LRESULT& result) override {
    if (m.message == WM_PAINT) return false; // the default paint; logged by Paint
    Log().push_back(Name(m));
    result = 0;
    if (m.message == WM_COMMAND && LOWORD(m.wParam) == OpenBox) {
      MessageBox(GetHandle(), "text", "caption", MB_OK);
      Log().push_back("box closed");
    } else if (m.message == WM_COMMAND && LOWORD(m.wParam) == OpenDialog) {
      TDialog dialog(this, 104);
      dialog.Execute();
      Log().push_back("dialog closed");
    }
    return m.message != WM_CLOSE; // a close is handled by the default: the window goes
  }
  void Paint(HDC, bool, RECT&) override { Log().push_back("paint"); }
};

// While a box or dialog is open, the user clicks and types into its owner, the music's end is
// posted and part of the owner is uncovered; then the user answers.
class Busy : public plat::HeadlessBackend {
public:
  Busy() : HeadlessBackend(0) {}
  void WhileOpen(plat::Window* owner) {
    Log().push_back("open");
    plat::PostInput(owner, WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));
    plat::PostInput(owner, WM_CHAR, 'u', MAKELPARAM(1, 0));
    PostMessage(owner, WM_NOTE, 0, 0);
    RECT r{0, 0, 10, 10};
    InvalidateRect(owner, &r, TRUE);
    plat::RunModalLoop([] { return true; });
    Log().push_back("answered");
  }
  int MessageBox(plat::Window* owner, const std::string&, const std::string&, UINT) override {
    WhileOpen(owner);
    return IDOK;
  }
  void RunDialog(plat::Window* owner, plat::DialogModel& dialog) override {
    WhileOpen(owner);
    dialog.Key(plat::DialogKey::Escape);
  }
};

class ModalOrder : public ::testing::Test {
protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    plat::SetBackend(std::make_unique<Busy>());
    plat::SetRecorder(nullptr);
    W = std::make_unique<Owner>();
    W->Create();
    Pump();
    Log().clear();
  }
  void TearDown() override {
    W.reset();
    plat::ResetMessageQueue();
  }
  static void Pump() {
    MSG msg;
    while (plat::PeekMessage(msg)) plat::DispatchMessage(msg);
  }
  std::unique_ptr<Owner> W;
};

TEST_F(ModalOrder, TheOwnerGetsNoInputWhileItsBoxIsOpen) {
  struct Case {
    const char* Name;
    UINT Command;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"message box",
       OpenBox,
       {"command 1", "open", "note", "paint", "answered", "box closed", "char w", "click"}},
      {"dialog",
       OpenDialog,
       {"command 2", "open", "note", "paint", "answered", "dialog closed", "char w", "click"}},
  };
  RegisterGameResources();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log().clear();
    // The command, and input the user gave before its handler ran: that waits for the handler.
    PostMessage(W->GetHandle(), WM_COMMAND, c.Command, 0);
    plat::PostInput(W->GetHandle(), WM_CHAR, 'w', MAKELPARAM(1, 0));
    plat::PostInput(W->GetHandle(), WM_LBUTTONDOWN, 1, MAKELPARAM(7, 7));
    Pump();
    EXPECT_EQ(Log(), c.Expected);
    EXPECT_TRUE(W->GetHandle()->Enabled) << "the owner is enabled again";
  }
}

// A close of the owner asked for while its box is open is input too: dropped, so the handler
// that opened the box never finds its window gone.
TEST_F(ModalOrder, ACloseDuringTheBoxIsDropped) {
  class Closing : public Busy {
  public:
    int MessageBox(plat::Window* owner, const std::string&, const std::string&, UINT) override {
      plat::PostInput(owner, WM_CLOSE, 0, 0);
      plat::RunModalLoop([] { return true; });
      return IDOK;
    }
  };
  plat::SetBackend(std::make_unique<Closing>());
  PostMessage(W->GetHandle(), WM_COMMAND, OpenBox, 0);
  Pump();
  EXPECT_EQ(Log(), (std::vector<std::string>{"command 1", "box closed"}));
  EXPECT_FALSE(W->GetHandle()->Destroyed);
}

// How a dialog ends for its owner and its transfer buffer: the name typed goes into the buffer
// only when the dialog ends with OK, and the owner is enabled again only if it was before.
TEST_F(ModalOrder, OnlyOKHandsTheValuesBackAndTheOwnerGetsBackWhatItHad) {
  class Typing : public Busy {
  public:
    int End = IDOK;
    void RunDialog(plat::Window*, plat::DialogModel& dialog) override {
      dialog.Edit(101, "Zed");
      dialog.Key(End == IDOK ? plat::DialogKey::Enter : plat::DialogKey::Escape);
    }
  };
  RegisterGameResources();
  struct Case {
    int End;
    bool OwnerEnabled;
    const char* Name; // the buffer after the dialog
  } const cases[] = {
      {IDOK, true, "Zed"},
      {IDCANCEL, true, "Anna"},
      {IDOK, false, "Zed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.End == IDOK ? "OK" : "Cancel") +
                 (c.OwnerEnabled ? "" : ", owner disabled"));
    auto backend = std::make_unique<Typing>();
    backend->End = c.End;
    plat::SetBackend(std::move(backend));
    char name[9] = "Anna";
    W->GetHandle()->Enabled = c.OwnerEnabled;
    TDialog dialog(W.get(), 104);
    TEdit edit(&dialog, 101, sizeof name);
    dialog.SetTransferBuffer(name);
    EXPECT_EQ(dialog.Execute(), c.End);
    EXPECT_STREQ(name, c.Name);
    EXPECT_EQ(W->GetHandle()->Enabled, c.OwnerEnabled);
    W->GetHandle()->Enabled = true;
  }
}

} // namespace
