// A fatal error ends every program the same way: one line on stderr named for the program, exit
// code 1, and no thread left running (which would abort the program instead).
#include "platform/backends/qt_entry.h"
#include "platform/win/fatal.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct Case {
  const char* Name;
  std::function<int()> Program;
  int Code;
  std::string Said; // all that stderr says
};

std::vector<Case> Cases() {
  return {
      {"a program that ends well", [] { return 3; }, 3, ""},
      {"a picture that cannot be made",
       []() -> int { throw TXGdi("picture resource not found: CUP"); }, 1,
       "dm.exe: a picture could not be made: picture resource not found: CUP\n"},
      {"another error", []() -> int { throw std::runtime_error("out of room"); }, 1,
       "dm.exe: out of room\n"},
  };
}

TEST(FatalErrors, EachEndIsReportedOnceInOneLineNamedForTheProgram) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    testing::internal::CaptureStderr();
    int code = plat::RunReportingFatal("dm.exe", c.Program);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Said);
    EXPECT_EQ(code, c.Code);
  }
}

// The desktop entry runs the same report, with the text warm-up thread still running beside
// the program: it is joined, not left to abort the program.
TEST(FatalErrors, TheDesktopEntryReportsAPictureThatCannotBeMade) {
  static char name[] = "dm.exe";
  char* argv[] = {name, nullptr};
  static const plat::DesktopProgram about{"dm.exe", "A test.", "", "", ""};
  testing::internal::CaptureStderr();
  int code =
      plat::RunOnDesktop(1, argv, about, []() -> int { throw TXGdi("cannot create a bitmap"); });
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_NE(said.find("dm.exe: a picture could not be made: cannot create a bitmap\n"),
            std::string::npos)
      << said;
}

} // namespace
