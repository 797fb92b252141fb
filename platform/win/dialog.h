// Dialogs built from templates, with the class library's controls and transfer buffers.
#pragma once

#include "platform/win/window.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class ControlKind { PushButton, DefPushButton, AutoRadioButton, Edit, Static };

struct DialogItemTemplate {
  int Id;
  ControlKind Kind;
  const char* Text;
  int X, Y, W, H; // dialog units
  DWORD Style;    // WS_TABSTOP, WS_DISABLED, WS_GROUP, WS_BORDER, ES_/BS_/SS_ bits
};

struct DialogTemplate {
  int Id;
  const char* Caption;
  int X, Y, W, H; // dialog units
  DWORD Style;
  const char* FontFace; // null: the system font
  int FontPoints;
  std::vector<DialogItemTemplate> Items;
};

// The live state of a dialog's controls while it runs: what the backend shows and edits.
struct ControlState {
  bool Checked = false; // radio buttons
  std::string Text;     // edit boxes
  int TextLimit = 0;    // edit boxes: most characters accepted (the text length less one)
};

struct DialogRun {
  const DialogTemplate* Template = nullptr;
  std::map<int, ControlState> Controls; // by control id
  int Result = -1;
};

} // namespace plat

// A control made with new belongs to its dialog, which deletes it with itself, as the class
// library's programs expect; one made on the stack or as a member belongs to its scope and only
// leaves the dialog's list when it goes. Either way a control that goes first takes itself off
// its dialog's list (and, made with new and deleted by its maker, out of the dialog's hands).
class TControl {
public:
  TControl(TDialog* parent, int id);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  int GetId() const { return Id; }
  // Marks the memory of a control made with new, so that its dialog knows to take it.
  static void* operator new(size_t size);
  static void operator delete(void* memory) noexcept;
  // Bytes this control takes in its dialog's transfer buffer.
  virtual size_t TransferSize() const = 0;
  virtual void SetData(const void* buffer, plat::ControlState& state) const = 0;
  virtual void GetData(void* buffer, const plat::ControlState& state) const = 0;
  // Whether a template's control of this kind can be this object's.
  virtual bool Binds(plat::ControlKind kind) const = 0;

private:
  friend class TDialog;
  TDialog* Parent = nullptr;
  int Id;
};

// One 16-bit word in the transfer buffer: 1 checked, 0 not.
class TRadioButton : public TControl {
public:
  TRadioButton(TDialog* parent, int id, void* group = nullptr);
  size_t TransferSize() const override { return 2; }
  void SetData(const void* buffer, plat::ControlState& state) const override;
  void GetData(void* buffer, const plat::ControlState& state) const override;
  bool Binds(plat::ControlKind kind) const override {
    return kind == plat::ControlKind::AutoRadioButton;
  }
};

// textLength bytes in the transfer buffer: at most textLength - 1 characters and a zero.
class TEdit : public TControl {
public:
  TEdit(TDialog* parent, int id, UINT textLength);
  size_t TransferSize() const override { return TextLength; }
  void SetData(const void* buffer, plat::ControlState& state) const override;
  void GetData(void* buffer, const plat::ControlState& state) const override;
  bool Binds(plat::ControlKind kind) const override { return kind == plat::ControlKind::Edit; }
  UINT GetTextLength() const { return TextLength; }

private:
  UINT TextLength;
};

class TDialog {
public:
  TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  virtual ~TDialog();
  TDialog(const TDialog&) = delete;
  TDialog& operator=(const TDialog&) = delete;

  void SetTransferBuffer(void* buffer) { TransferBuffer = buffer; }
  void* GetTransferBuffer() const { return TransferBuffer; }
  TWindow* GetParentWindow() const { return Parent; }
  const TResId& GetResId() const { return ResId; }
  // Runs the dialog modally: the buffer's values go into the controls when it opens and come
  // back into the buffer when it ends with OK. Answers the ending code, or -1 when the dialog
  // cannot be made: no such template, or a control object whose id the template has not (or
  // has for another kind of control), whose part of the buffer would go nowhere.
  virtual int Execute();

private:
  friend class TControl;
  TWindow* Parent;
  TResId ResId;
  TModule* Module;
  void* TransferBuffer = nullptr;
  std::vector<TControl*> Controls;              // in the order made, wherever they live
  std::vector<std::unique_ptr<TControl>> Owned; // those made with new, in the order made
};
