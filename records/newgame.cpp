// Setting up a game: the variant, the seating and the names, through the modal dialogs.
#include "core/yacht_window.h"

#include <cstring>

namespace {

// Each dialog class adds only its controls and its transfer buffer to the library's dialog.
class TPlayOptionDialog : public TDialog {
public:
  TPlayOptionDialog(TWindow* parent, TResId id, void* buffer) : TDialog(parent, id) {
    // Four buttons, ids 101 to 104, stand for the four 16-bit flags that CmPlayNewGame presets in
    // PlayOptionBuffer; the two counts must stay equal.
    for (int c = 101; c <= 104; ++c) new TRadioButton(this, c, nullptr);
    SetTransferBuffer(buffer);
  }
};

class TNumPlayersDialog : public TDialog {
public:
  TNumPlayersDialog(TWindow* parent, TResId id, void* buffer) : TDialog(parent, id) {
    // The flag at index c - 101 belongs to button c: index 0 is one player alone, 1 a game against
    // the computer, and 2 to 4 that many people.
    for (int c = 101; c <= 105; ++c) new TRadioButton(this, c, nullptr);
    SetTransferBuffer(buffer);
  }
};

// Shared by the four name dialogs, which differ in the resource id and the NameEntry row they are
// given. The edit's limit is NameSize, the size that RunDialogs copies.
class TNameDialog : public TDialog {
public:
  TNameDialog(TWindow* parent, TResId id, void* buffer) : TDialog(parent, id) {
    new TEdit(this, 101, NameSize);
    SetTransferBuffer(buffer);
  }
};
class TOneNameDialog : public TNameDialog {
  using TNameDialog::TNameDialog;
};
class TTwoNameDialog : public TNameDialog {
  using TNameDialog::TNameDialog;
};
class TThreeNameDialog : public TNameDialog {
  using TNameDialog::TNameDialog;
};
class TFourNameDialog : public TNameDialog {
  using TNameDialog::TNameDialog;
};

} // namespace

void TYachtWindow::CmPlayNewGame() {
  // A new game would reset the seat and the sheets underneath the computer's running turn.
  if (ComputerTurnInProgress) return;
  const uint16_t playOption[4] = {1, 0, 0, 0};
  const uint16_t numPlayers[5] = {1, 0, 0, 0, 0};
  // Presets the first choice in both dialogs, whatever the last game used. The sizes come from the
  // destination buffers, so the local arrays must be at least as long.
  std::memcpy(PlayOptionBuffer, playOption, sizeof PlayOptionBuffer);
  std::memcpy(NumPlayersBuffer, numPlayers, sizeof NumPlayersBuffer);
  GameMode = 1;
  GameInProgress = 1;
  ComputerTurnInProgress = 0;
  CurrentPlayer = 1;
  TModule* module = GetModule();
  if (module->ExecDialog(new TPlayOptionDialog(this, 101, PlayOptionBuffer)) != IDOK) {
    MessageBox(GetHandle(), "Error executing TPlayOptionDialog", "Error", MB_OK);
  } else if (module->ExecDialog(new TNumPlayersDialog(this, 108, NumPlayersBuffer)) != IDOK) {
    MessageBox(GetHandle(), "Error executing TNumPlayersDialog", "Error", MB_OK);
  } else {
    RunDialogs();
    // Must follow RunDialogs, which sets GameMode to 1 for this choice because it asks for one
    // name; mode 0 then seats the computer as the opponent.
    if (NumPlayersBuffer[1] != 0) GameMode = 0;
  }
  GameSetUp = 1;
  ResetForNewGame();
  DrawTotalLine(0);
}

void TYachtWindow::RunDialogs() {
  TModule* module = GetModule();
  if (module->ExecDialog(new TOneNameDialog(this, 104, NameEntry[0])) != IDOK) {
    MessageBox(GetHandle(), "error executing new TOneNameDialog", "RunDialogs", MB_OK);
    return;
  }
  std::memcpy(PlayerNames[1], NameEntry[0], NameSize);
  GameMode = 1;
  // Each test includes the larger counts, so the dialogs cascade: with flag 3 set, names 1, 2 and
  // 3 are asked for and GameMode climbs from 1 to 3.
  if (NumPlayersBuffer[2] == 1 || NumPlayersBuffer[3] == 1 || NumPlayersBuffer[4] == 1) {
    if (module->ExecDialog(new TTwoNameDialog(this, 105, NameEntry[1])) == IDOK) {
      std::memcpy(PlayerNames[2], NameEntry[1], NameSize);
      GameMode = 2;
    } else {
      MessageBox(GetHandle(), "Error executing TTwoNameDialog", "Error", MB_OK);
    }
  }
  if (NumPlayersBuffer[3] == 1 || NumPlayersBuffer[4] == 1) {
    if (module->ExecDialog(new TThreeNameDialog(this, 106, NameEntry[2])) == IDOK) {
      std::memcpy(PlayerNames[3], NameEntry[2], NameSize);
      GameMode = 3;
    } else {
      MessageBox(GetHandle(), "Error executing TThreeNameDialog", "Error", MB_OK);
    }
  }
  if (NumPlayersBuffer[4] == 1) {
    if (module->ExecDialog(new TFourNameDialog(this, 107, NameEntry[3])) == IDOK) {
      std::memcpy(PlayerNames[4], NameEntry[3], NameSize);
      GameMode = 4;
    } else {
      MessageBox(GetHandle(), "Error executing TFourNameDialog", "Error", MB_OK);
    }
  }
}

// Starts over with the GameMode and names already chosen, without opening a dialog.
void TYachtWindow::CmPlayAgain() {
  if (!GameSetUp) {
    MessageBox(GetHandle(), "Choose Play new game for your first game", "Error", MB_OK);
    return;
  }
  GameInProgress = 1;
  ComputerTurnInProgress = 0;
  CurrentPlayer = 1;
  ResetForNewGame();
  DrawTotalLine(0);
}
