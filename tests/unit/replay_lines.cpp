// The replay script's numbers: a number the driver cannot hold is a malformed line, not the
// largest one it can.
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReplayLines, NumbersOutOfRangeAreMalformed) {
  struct Case {
    const char* Line;
    bool Good;
  };
  for (const Case& c :
       {Case{"wait 0", true}, Case{"wait 4294967295", true}, Case{"wait 4294967296", false},
        Case{"wait 99999999999", false}, Case{"wait 99999999999999999999999", false},
        Case{"wait -1", false}, Case{"wait -99999999999999999999999", false},
        Case{"click 99999999999999999999999 1", false},
        Case{"move 1 -99999999999999999999999", false},
        Case{"menu 99999999999999999999999", false}}) {
    SCOPED_TRACE(c.Line);
    plat::HeadlessBackend backend(0);
    DWORD before = backend.TickCount();
    EXPECT_EQ(backend.RunLine(c.Line), c.Good);
    EXPECT_EQ(backend.ScriptError().has_value(), !c.Good);
    if (!c.Good) { EXPECT_EQ(backend.TickCount(), before) << "a refused wait moved the clock"; }
  }
}
