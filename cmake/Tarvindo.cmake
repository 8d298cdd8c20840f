# Shared build settings and helpers for the library, test and benchmark targets.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers are only cached with these sloppiness settings.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra)

# Linking the many test programs took a fifth of a cold build with the default linker; lld does
# the same work several times faster.
find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()
add_compile_definitions(TARVINDO_VERSION="${PROJECT_VERSION}")

set(TARVINDO_PCH ${CMAKE_CURRENT_LIST_DIR}/../src/pch.h)

# One precompiled header for the whole tree: it holds only Qt Core and the standard library, so
# every target can reuse it whatever Qt modules it links. A copy per target would cost a quarter
# of a gigabyte each.
set(TARVINDO_USE_PCH ON)

function(tarvindo_pch_target)
  if(TARVINDO_USE_PCH)
    add_library(tarvindo_pch STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch.cpp)
    target_link_libraries(tarvindo_pch PRIVATE Qt6::Core)
    target_precompile_headers(tarvindo_pch PRIVATE ${TARVINDO_PCH})
  endif()
endfunction()

# tarvindo_use_pch(target [OWN]): the shared precompiled header where the compiler gains by it.
# OWN: the target compiles with other code-generation options than the tree, so it cannot reuse
# the shared one.
function(tarvindo_use_pch target)
  if(NOT TARVINDO_USE_PCH)
    return()
  elseif("OWN" IN_LIST ARGN)
    target_precompile_headers(${target} PRIVATE ${TARVINDO_PCH})
  else()
    target_precompile_headers(${target} REUSE_FROM tarvindo_pch)
  endif()
endfunction()

# The libFuzzer targets, one folder fuzz/<name> each: built by the clang tree (scripts/fuzz.sh),
# run briefly by the test tree.
set(TARVINDO_FUZZERS expr modbustcp modbusrtu fins pcom)

# tarvindo_add_library(name SOURCES ... LINKS ... [OWN_PCH])
# OWN_PCH: the target compiles with other code-generation options than the tree, so it cannot
# reuse the shared precompiled header.
# A folder of headers only (an interface with its stand-in) becomes an interface library.
function(tarvindo_add_library name)
  cmake_parse_arguments(A "OWN_PCH" "" "SOURCES;LINKS" ${ARGN})
  if(NOT A_SOURCES MATCHES "\\.cpp")
    add_library(${name} INTERFACE ${A_SOURCES})
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINKS})
  if(A_OWN_PCH)
    tarvindo_use_pch(${name} OWN)
  else()
    tarvindo_use_pch(${name})
  endif()
endfunction()

# tarvindo_add_test(name [ENGINE] SOURCES ... LINKS ... [TIMEOUT s] [LABELS ...])
# One Qt Test executable registered with CTest on the offscreen platform. ENGINE marks a test of
# the engine (platform, core, expr, comm, runtime) that runs in-process without widgets: label
# "engine", and the only kind the sanitizer tree (TARVINDO_SANITIZE) builds and runs.
function(tarvindo_add_test name)
  cmake_parse_arguments(A "ENGINE" "TIMEOUT" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${A_LINKS})
  tarvindo_use_pch(${name})
  # A test includes its own meta-object code, so its generated file of it is empty: loading gcc's
  # precompiled header (a quarter of a gigabyte) for it cost seconds per test.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  if(TARVINDO_SANITIZE AND NOT A_ENGINE)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;TARVINDO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(A_ENGINE)
    list(APPEND A_LABELS engine)
  endif()
  if(TARVINDO_SANITIZE)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 3") # instrumented code runs slower
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
                    "UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "${env}"
    LABELS "${A_LABELS}")
endfunction()

# tarvindo_add_bench(name SOURCES ... LINKS ...): a program under bench/ printing its figures.
function(tarvindo_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_LINKS})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
