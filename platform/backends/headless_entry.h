// The headless backend: no display and no sound card; scripted answers, a virtual clock and
// every effect recorded.
#pragma once

#include "platform/backend.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace plat {

class HeadlessBackend;
// Installs a headless backend and answers it (owned by the platform).
HeadlessBackend& InstallHeadlessBackend(int64_t startSeconds);

} // namespace plat
