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

function(compile name body result output)
  file(WRITE ${WORK}/${name}.cpp "#include \"platform/win/types.h\"\nint F(const MSG& m, int open) {\n  ${body}\n}\n")
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SOURCE} -include ${SOURCE}/platform/forbidden.h
      ${WORK}/${name}.cpp
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failed "")
compile(allowed "return int(m.time) + open + int(std::chrono::milliseconds(5).count());" rc out)
if(NOT rc EQUAL 0)
  string(APPEND failed "the allowed uses do not compile:\n${out}\n")
endif()
foreach(entry ${forbidden})
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} name)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${entry}" ${from} -1 body)
  compile(${name} "${body}" rc out)
  if(rc EQUAL 0)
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
