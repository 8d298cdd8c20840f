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
add_compile_definitions(TARVINDO_VERSION="${PROJECT_VERSION}")

set(TARVINDO_PCH ${CMAKE_CURRENT_LIST_DIR}/../src/pch.h)

# One precompiled header for the whole tree: it holds only Qt Core and the standard library, so
# every target can reuse it whatever Qt modules it links. A copy per target would cost a quarter
# of a gigabyte each.
function(tarvindo_pch_target)
  add_library(tarvindo_pch STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch.cpp)
  target_link_libraries(tarvindo_pch PRIVATE Qt6::Core)
  target_precompile_headers(tarvindo_pch PRIVATE ${TARVINDO_PCH})
endfunction()

# The libFuzzer targets, one folder fuzz/<name> each: built by the clang tree (scripts/fuzz.sh),
# run briefly by the test tree.
set(TARVINDO_FUZZERS expr modbustcp fins pcom)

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
    target_precompile_headers(${name} PRIVATE ${TARVINDO_PCH})
  else()
    target_precompile_headers(${name} REUSE_FROM tarvindo_pch)
  endif()
endfunction()

# tarvindo_add_test(name SOURCES ... LINKS ... [TIMEOUT s] [LABELS ...])
# One Qt Test executable registered with CTest on the offscreen platform.
function(tarvindo_add_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${A_LINKS})
  target_precompile_headers(${name} REUSE_FROM tarvindo_pch)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVINDO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    LABELS "${A_LABELS}")
endfunction()

# tarvindo_add_bench(name SOURCES ... LINKS ...): a program under bench/ printing its figures.
function(tarvindo_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_LINKS})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
