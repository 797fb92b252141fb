// Dialogs: the transfer of a buffer into the template's controls and back, around the
// backend's modal run.
#include "platform/win/dialog.h"

#include "platform/backend.h"
#include "platform/res/resources.h"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {
// The controls made with new whose constructor has not yet run.
std::unordered_set<void*>& NewControls() {
  static std::unordered_set<void*> made;
  return made;
}
} // namespace

// Notes the address before any constructor runs, since a constructor cannot tell by itself whether
// its object came from new.
void* TControl::operator new(size_t size) {
  void* memory = ::operator new(size);
  NewControls().insert(memory);
  return memory;
}

void TControl::operator delete(void* memory) noexcept {
  // Normally the constructor has already taken the address out. This covers a new that failed
  // before TControl's constructor ran, so that a later object at the same address is not mistaken
  // for one made with new.
  NewControls().erase(memory);
  ::operator delete(memory);
}

TControl::TControl(TDialog* parent, int id) : Parent(parent), Id(id) {
  // Comes before the parent test, so that a control without a dialog leaves no address behind.
  bool madeWithNew = NewControls().erase(this) != 0;
  if (!parent) return;
  parent->Controls.push_back(this);
  if (madeWithNew) parent->Owned.emplace_back(this);
}

TControl::~TControl() {
  if (!Parent) return;
  auto& list = Parent->Controls;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Deleted by its maker (or its constructor failed): the dialog must not delete it again.
  auto& owned = Parent->Owned;
  auto it =
      std::find_if(owned.begin(), owned.end(), [this](const auto& c) { return c.get() == this; });
  if (it != owned.end()) {
    // The destructor is already running, so the pointer must let go before its entry is erased, or
    // erasing would delete the control a second time.
    it->release();
    owned.erase(it);
  }
}

TRadioButton::TRadioButton(TDialog* parent, int id, void*) : TControl(parent, id) {}

void TRadioButton::SetData(const void* buffer, plat::ControlState& state) const {
  uint16_t word;
  // Copied bytewise because the word may lie at an odd offset, as after an edit box of 5 bytes.
  std::memcpy(&word, buffer, 2);
  state.Checked = word != 0;
}

void TRadioButton::GetData(void* buffer, const plat::ControlState& state) const {
  uint16_t word = state.Checked ? 1 : 0;
  std::memcpy(buffer, &word, 2);
}

// A length of 0 becomes 1, which leaves room for the closing zero and keeps the unsigned
// TextLength - 1 from wrapping round.
TEdit::TEdit(TDialog* parent, int id, UINT textLength)
    : TControl(parent, id), TextLength(textLength ? textLength : 1) {}

void TEdit::SetData(const void* buffer, plat::ControlState& state) const {
  const char* p = static_cast<const char*>(buffer);
  size_t n = 0;
  while (n + 1 < TextLength && p[n]) ++n;
  // Text without a zero is cut at the field's end: a length of 5 takes "ABCD" from "ABCDEF".
  state.Text.assign(p, n);
  state.TextLimit = static_cast<int>(TextLength) - 1;
}

void TEdit::GetData(void* buffer, const plat::ControlState& state) const {
  char* p = static_cast<char*>(buffer);
  size_t n = std::min(state.Text.size(), static_cast<size_t>(TextLength - 1));
  std::memcpy(p, state.Text.data(), n);
  // Bytes of the field after this zero keep their old values.
  p[n] = 0;
}

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module)
    : Parent(parent), ResId(resId), Module(module) {}

TDialog::~TDialog() {
  // Every control forgets its dialog first, so that none looks for it while going.
  for (TControl* c : Controls) c->Parent = nullptr;
  for (auto& c : Owned) c.reset();
}

int TDialog::Execute() {
  const plat::ResourceEntry* r = ResId.IsNumber()
                                     ? plat::FindResource(plat::ResourceType::Dialog, ResId.Id)
                                     : plat::FindResource(plat::ResourceType::Dialog, ResId.Name);
  int id = ResId.IsNumber() ? ResId.Id : 0;
  if (!r) {
    plat::Record(plat::Json{{"dialog", id}, {"result", -1}});
    return -1;
  }
  plat::DialogRun run;
  run.Template = static_cast<const plat::DialogTemplate*>(r->Data);
  for (const auto& c : Controls) {
    bool bound = false;
    for (const auto& item : run.Template->Items)
      bound |= item.Id == c->GetId() && c->Binds(item.Kind);
    if (!bound) {
      plat::Record(
          plat::Json{{"dialog", run.Template->Id}, {"result", -1}, {"unbound", c->GetId()}});
      return -1;
    }
  }
  // Gives each template item a state, including those without a control object.
  for (const auto& item : run.Template->Items) run.Controls[item.Id];
  if (TransferBuffer) {
    const char* p = static_cast<const char*>(TransferBuffer);
    // The order of construction fixes the buffer's layout: two radio buttons and then an edit box
    // of 21 bytes lie at offsets 0, 2 and 4.
    for (const auto& c : Controls) {
      c->SetData(p, run.Controls[c->GetId()]);
      p += c->TransferSize();
    }
  }
  HWND owner = Parent ? Parent->GetHandle() : nullptr;
  // An owner that was already disabled must stay so afterwards.
  bool wasEnabled = owner && owner->Enabled;
  if (owner) owner->Enabled = false;
  {
    // The model copies the control states when built, so the transfer has to come first.
    plat::DialogModel model(run);
    plat::PresentDirtyWindows(); // the board as drawn, under the dialog
    plat::TheBackend().RunDialog(owner, model);
    // Ends as a cancel, which leaves the transfer buffer untouched.
    if (!model.Ended()) model.Abandon();
  }
  if (owner && wasEnabled && !owner->Destroyed) owner->Enabled = true;
  if (run.Result == IDOK && TransferBuffer) {
    char* p = static_cast<char*>(TransferBuffer);
    for (const auto& c : Controls) {
      c->GetData(p, run.Controls[c->GetId()]);
      p += c->TransferSize();
    }
  }
  plat::Record(plat::Json{{"dialog", run.Template->Id}, {"result", run.Result}});
  plat::RunModalLoop([] { return true; });
  return run.Result;
}
