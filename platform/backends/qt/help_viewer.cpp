// Placeholder until the help viewer lands: it only reports that help cannot be shown yet.
#include "platform/backends/qt/help_viewer.h"

namespace plat::qt {
bool WinHelpQt(QWidget*, const std::string&, const std::string&, unsigned, unsigned long) {
  return false;
}
int RunHelpViewerStandalone(const std::string&) { return 1; }
} // namespace plat::qt
