# Shared build helpers for the native and the WebAssembly trees.
include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Results must match bit for bit between the native build and the engine.
add_compile_options(-ffp-contract=off)

find_program(KV_CCACHE ccache)
if(KV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${KV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KV_CCACHE})
endif()

# Header-only Debian packages usable by every library, the engine included.
# Under emscripten they come through a folder of symlinks, never /usr/include
# itself (glibc headers there would shadow emscripten's own).
if(NOT TARGET kv_header_only)
  add_library(kv_header_only INTERFACE)
  if(EMSCRIPTEN)
    set(kv_host_include ${CMAKE_BINARY_DIR}/host-include)
    file(MAKE_DIRECTORY ${kv_host_include})
    foreach(link dragonbox=/usr/include/dragonbox-1.1.3/dragonbox
                 fast_float=/usr/include/fast_float
                 boost=/usr/include/boost)
      string(REPLACE "=" ";" pair ${link})
      list(GET pair 0 name)
      list(GET pair 1 target)
      if(NOT EXISTS ${kv_host_include}/${name})
        file(CREATE_LINK ${target} ${kv_host_include}/${name} SYMBOLIC)
      endif()
    endforeach()
    target_include_directories(kv_header_only SYSTEM INTERFACE ${kv_host_include})
  else()
    target_include_directories(kv_header_only SYSTEM INTERFACE /usr/include/dragonbox-1.1.3)
  endif()
endif()

# kv_library(NAME [NO_EXCEPTIONS] [DEPS ...])
# Sources: src/**/*.cpp (topic folders); public headers: include/.
function(kv_library name)
  cmake_parse_arguments(KV "NO_EXCEPTIONS" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(KV_DEPS)
    target_link_libraries(${name} PUBLIC ${KV_DEPS})
  endif()
  if(KV_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${KV_PRIVATE_DEPS})
  endif()
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(KV_NO_EXCEPTIONS)
    target_compile_options(${name} PRIVATE -fno-exceptions)
  endif()
endfunction()

# kv_tests(LIBRARY [SHARDS n] [FILE_UNITS] [DEPS ...])
# One test executable per library from tests/**/*_test.cpp; fixtures live in tests/fixtures.
# SHARDS runs it as n ctest entries, each a share of the tests (gtest's own
# sharding), so a suite with long tests does not hold up the end of the run.
# The suite's files are compiled eight to a unit: most of a file's compile
# is the headers it shares with the others. A file's own helpers therefore
# live in a namespace named after the file when another file of the suite
# has one of the same name. FILE_UNITS compiles each file on its own.
function(kv_tests lib)
  cmake_parse_arguments(KV "FILE_UNITS" "SHARDS" "DEPS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  set(exe ${lib}-tests)
  add_executable(${exe} ${tests})
  target_link_libraries(${exe} PRIVATE ${lib} ${KV_DEPS} GTest::gtest_main)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE KV_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
  # The suites' own files (checks and fixtures, not the code they test, which
  # keeps the build's optimisation) compile a third quicker at -O1.
  target_compile_options(${exe} PRIVATE -O1)
  if(NOT KV_FILE_UNITS)
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(EMSCRIPTEN)
    # ... and link without the optimiser's passes over the whole module.
    target_link_options(${exe} PRIVATE -O1 -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 -sTOTAL_STACK=8388608 -sEXIT_RUNTIME=1)
    add_test(NAME ${exe}-wasm COMMAND ${KV_NODE} --no-experimental-fetch ${CMAKE_CURRENT_BINARY_DIR}/${exe}.js)
  elseif(KV_SHARDS)
    math(EXPR last "${KV_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      add_test(NAME ${exe}.${n}of${KV_SHARDS} COMMAND ${exe})
      set_tests_properties(${exe}.${n}of${KV_SHARDS} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${KV_SHARDS};GTEST_SHARD_INDEX=${i}" COST 2000)
    endforeach()
  else()
    add_test(NAME ${exe} COMMAND ${exe})
  endif()
endfunction()

# kv_node_timings(LIBRARY NAME...): the engine build's counterparts of a
# library's benchmarks, bench/LIBRARY/NAME.cpp, run by hand under node (never
# by ctest); they may read fixtures from disk. Outside the default build:
# `cmake --build build/wasm --target node-timings`, or one by name.
function(kv_node_timings lib)
  if(NOT EMSCRIPTEN)
    return()
  endif()
  if(NOT TARGET node-timings)
    add_custom_target(node-timings)
  endif()
  foreach(timing ${ARGN})
    add_executable(${timing} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../bench/${lib}/${timing}.cpp)
    target_link_libraries(${timing} PRIVATE ${lib})
    target_link_options(${timing} PRIVATE -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sNODERAWFS=1)
    add_dependencies(node-timings ${timing})
  endforeach()
endfunction()
