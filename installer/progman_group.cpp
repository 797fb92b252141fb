// The last step of an installation: the program manager group "Dicemere" with the game and its
// help file, made through DDE execute commands.
#include "installer/install_window.h"

#include <string>

HDDEDATA DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return nullptr; }

namespace {

void Execute(HCONV conv, const std::string& text) {
  // The results are not looked at: each text is sent whatever became of the one before.
  DdeClientTransaction(text.c_str(), static_cast<DWORD>(text.size() + 1), conv, nullptr, CF_TEXT,
                       XTYP_EXECUTE, 1000, nullptr);
}

} // namespace

void TInstallWindow::CreateProgmanGroup() {
  if (NotInstalled) return;
  // DestPath reaches this point only after every file was copied into it, so it holds nothing
  // a DOS path may not (no quotation marks, no control characters) that could end an argument
  // of the command texts early.
  std::string programPath = std::string(DestPath) + "\\dm.exe";
  std::string helpPath = std::string(DestPath) + "\\dm.hlp";

  DWORD instance = 0;
  HSZ progman = nullptr;
  PFNCALLBACK callback = MakeProcInstance(DdeCallback, GetApplication()->GetInstance());
  if (!callback) {
    MessageBox(GetHandle(), "setup of callback failed", "", MB_OK);
    PostQuitMessage(0);
  } else if (DdeInitialize(&instance, callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    MessageBox(GetHandle(), "Cannot initialize DDE", "error", MB_OK);
    FreeProcInstance(callback);
    return; // no completion message: the window stays until the user closes it
  } else if (!(progman = DdeCreateStringHandle(instance, "PROGMAN", 0))) {
    MessageBox(GetHandle(), "Creation of string failed", "", MB_OK);
    PostQuitMessage(0);
  } else if (HCONV conv = DdeConnect(instance, progman, progman, nullptr); !conv) {
    MessageBox(GetHandle(), "Cannot connect with Program Manager", "error", MB_OK);
    PostQuitMessage(0);
  } else {
    Execute(conv, "[CreateGroup(\"Dicemere\")][DeleteItem(\"Dicemere\")]");
    Execute(conv, "[CreateGroup(\"Dicemere\")][AddItem(\"" + programPath + "\",\"Dicemere\",\"" +
                      programPath + "\")]");
    Execute(conv, "[CreateGroup(\"Dicemere\")][AddItem(\"" + helpPath + "\",\"Help\",\"" +
                      helpPath + "\")]");
    DdeDisconnect(conv);
  }

  if (instance) {
    if (progman) DdeFreeStringHandle(instance, progman);
    DdeUninitialize(instance);
  }
  if (callback) FreeProcInstance(callback);

  MessageBox(GetHandle(), "Installation completed.\n", "", MB_OK);
  if (Bitmap1) {
    DeleteObject(Bitmap1);
    Bitmap1 = nullptr;
  }
  PostQuitMessage(0);
}
