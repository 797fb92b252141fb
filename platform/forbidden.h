// Forced into every file of the game and the installer (never the platform's, which supplies
// what they may use): the host's clocks, random numbers, files and environment do not compile
// there. The dice come from GameRandom, seeded with TimeNow(); the time from GetTickCount();
// files through the platform's DOS files; so a replay's seed and script decide all they do.
#pragma once

// The standard headers first, whole: their own declarations of these names must have been read
// before the names are forbidden (a header read afterwards would trip over them).
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <compare>
#include <concepts>
#include <condition_variable>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iomanip>
#include <ios>
#include <iosfwd>
#include <iostream>
#include <istream>
#include <iterator>
#include <limits>
#include <list>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <ratio>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

// Random numbers: GameRandom.
#pragma GCC poison rand srand rand_r random srandom drand48 random_device arc4random getrandom
// Clocks: GetTickCount() and TimeNow().
#pragma GCC poison system_clock steady_clock high_resolution_clock utc_clock file_clock
#pragma GCC poison clock clock_gettime gettimeofday timespec_get localtime gmtime
// The environment: the platform reads what the programs may know of it.
#pragma GCC poison getenv secure_getenv setenv putenv unsetenv
// Files: the platform's DOS files (OpenFile, _lread, LZCopy ...).
#pragma GCC poison fopen freopen tmpfile popen opendir ifstream ofstream fstream
// These two names the platform's own declarations use for other things (a message's time, a
// parameter of the computer's rules): only a call is forbidden.
#define time(...) time_is_forbidden_here_use_TimeNow_or_GetTickCount
#define open(...) open_is_forbidden_here_use_the_platforms_files
