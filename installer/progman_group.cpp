// The last step of an installation: the program manager group "Dicemere" with the game and its
// help file, made through DDE execute commands.
#include "installer/install_window.h"

#include <string>

HDDEDATA DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return nullptr; }

namespace {

// Answers whether the program manager carried the text out. Each text is sent whatever became
// of the one before.
bool Execute(HCONV conv, const std::string& text) {
  return DdeClientTransaction(text.c_str(), static_cast<DWORD>(text.size() + 1), conv, nullptr,
                              CF_TEXT, XTYP_EXECUTE, 1000, nullptr) != nullptr;
}

} // namespace

void TInstallWindow::CreateProgmanGroup() {
  if (NotInstalled) return;
  // DestPath reaches this point only after every file was copied into it, so it holds nothing
  // a DOS path may not (no quotation marks, no control characters) that could end an argument
  // of the command texts early.
  std::string programPath = std::string(DestPath) + "\\dm.exe";
  std::string helpPath = std::string(DestPath) + "\\dm.hlp";

  bool groupFailed = false; // reported as such, instead of the completion
  bool noGroup = false;     // reported, and followed by the completion all the same
  DWORD instance = 0;
  HSZ progman = nullptr;
  PFNCALLBACK callback = MakeProcInstance(DdeCallback, GetApplication()->GetInstance());
  if (!callback) {
    MessageBox(GetHandle(), "setup of callback failed", "", MB_OK);
    noGroup = true;
  } else if (DdeInitialize(&instance, callback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    MessageBox(GetHandle(), "Cannot initialize DDE", "error", MB_OK);
    FreeProcInstance(callback);
    return; // no completion message: the window stays until the user closes it
  } else if (!(progman = DdeCreateStringHandle(instance, "PROGMAN", 0))) {
    MessageBox(GetHandle(), "Creation of string failed", "", MB_OK);
    noGroup = true;
  } else if (HCONV conv = DdeConnect(instance, progman, progman, nullptr); !conv) {
    MessageBox(GetHandle(), "Cannot connect with Program Manager", "error", MB_OK);
    noGroup = true;
  } else {
    // The first text fails where there is no item to delete yet; that is no failure of the
    // group. Either item missing is: the installation would say it completed with no way to
    // start the game from the menu.
    Execute(conv, "[CreateGroup(\"Dicemere\")][DeleteItem(\"Dicemere\")]");
    bool made = Execute(conv, "[CreateGroup(\"Dicemere\")][AddItem(\"" + programPath +
                                  "\",\"Dicemere\",\"" + programPath + "\")]");
    made = Execute(conv, "[CreateGroup(\"Dicemere\")][AddItem(\"" + helpPath + "\",\"Help\",\"" +
                             helpPath + "\")]") &&
           made;
    DdeDisconnect(conv);
    if (!made) {
      MessageBox(GetHandle(),
                 "The files are installed, but the program group\n"
                 "could not be made.",
                 "error", MB_OK);
      groupFailed = true;
    }
  }

  if (instance) {
    if (progman) DdeFreeStringHandle(instance, progman);
    DdeUninitialize(instance);
  }
  if (callback) FreeProcInstance(callback);

  if (!groupFailed) MessageBox(GetHandle(), "Installation completed.\n", "", MB_OK);
  if (Bitmap1) {
    DeleteObject(Bitmap1);
    Bitmap1 = nullptr;
  }
  // The exit status tells a script that started the installer that there is no menu entry.
  PostQuitMessage(groupFailed || noGroup ? FailedInstallation : 0);
}
