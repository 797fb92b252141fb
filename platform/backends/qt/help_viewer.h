// The help viewer of the desktop backend.
#pragma once

#include <string>

class QWidget;

namespace plat::qt {
// HELP_CONTENTS (and the other showing commands): opens the viewer on the file's contents topic,
// beside owner. HELP_QUIT: closes the viewer. Answers false when the file cannot be shown, after
// telling the user in the viewer's own box.
bool WinHelpQt(QWidget* owner, const std::string& hostPath, const std::string& dosName,
               unsigned command, unsigned long data);
// A viewer on its own (the desktop menu's Help item): runs until closed; answers the exit code.
int RunHelpViewerStandalone(const std::string& hostPath);
} // namespace plat::qt
