// The one way every program (the desktop's, the page's, dm-replay) reports the error that ends it.
#pragma once

#include <functional>

namespace plat {

// Runs program() and answers its exit code. When an exception leaves it, says why on stderr,
// after whatever the program printed, in one line named for the program: "NAME: a picture
// could not be made: WHY" for a TXGdi, "NAME: WHAT" for another error; and answers 1.
int RunReportingFatal(const char* name, const std::function<int()>& program);
// The same report for the exception being handled: call it only inside a catch block.
int ReportFatal(const char* name);

} // namespace plat
