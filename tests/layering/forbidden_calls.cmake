# Each forbidden use of the host fails to compile in a file of the game, for being forbidden;
# the platform's own names that look alike (a message's time, a parameter named open) and the
# standard library otherwise still compile.
#
#   cmake -DCXX=COMPILER -DSOURCE=SOURCE_DIR -DWORK=FOLDER -P forbidden_calls.cmake
file(MAKE_DIRECTORY ${WORK})

# name|the forbidden use, in a function's body
set(forbidden
  "rand|return std::rand()\;"
  "srand|std::srand(1)\; return 0\;"
  "random_device|std::random_device d\; return int(d())\;"
  "system_clock|return int(std::chrono::system_clock::now().time_since_epoch().count())\;"
  "steady_clock|return int(std::chrono::steady_clock::now().time_since_epoch().count())\;"
  "time|return int(std::time(nullptr))\;"
  "clock|return int(std::clock())\;"
  "clock_gettime|timespec t\; return clock_gettime(CLOCK_REALTIME, &t)\;"
  "gettimeofday|return gettimeofday(nullptr, nullptr)\;"
  "getenv|return std::getenv(\"HOME\") != nullptr\;"
  "fopen|return std::fopen(\"X\", \"r\") != nullptr\;"
  "open|return ::open(\"X\", 0)\;"
  "ifstream|std::ifstream in(\"X\")\; return in.good()\;"
)

# The files are compiled all at once: execute_process runs its commands side by side, and each
# one keeps its diagnostics in a file of its own.
set(names "")
set(commands "")
macro(add_case name body)
  file(WRITE ${WORK}/${name}.cpp "#include \"platform/win/types.h\"\nint F(const MSG& m, int open) {\n  ${body}\n}\n")
  list(APPEND names ${name})
  list(APPEND commands COMMAND sh -c [[exec "$0" -std=c++20 -fsyntax-only -I"$1" -include "$1/platform/forbidden.h" "$2" >"$3" 2>&1]]
    ${CXX} ${SOURCE} ${WORK}/${name}.cpp ${WORK}/${name}.log)
endmacro()
add_case(allowed "return int(m.time) + open + int(std::chrono::milliseconds(5).count());")
foreach(entry ${forbidden})
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} name)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${entry}" ${from} -1 body)
  add_case(${name} "${body}")
endforeach()
execute_process(${commands} RESULTS_VARIABLE results)

set(failed "")
foreach(name rc IN ZIP_LISTS names results)
  file(READ ${WORK}/${name}.log out)
  if(name STREQUAL "allowed")
    if(NOT rc EQUAL 0)
      string(APPEND failed "the allowed uses do not compile:\n${out}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failed "${name} compiles in game code\n")
  elseif(NOT out MATCHES "poisoned \"${name}\"|poisoned identifier|${name}_is_forbidden_here")
    string(APPEND failed "${name} fails, but not for being forbidden:\n${out}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
list(LENGTH forbidden n)
message("${n} forbidden uses refused, the allowed ones compile")
