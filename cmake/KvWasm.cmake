# The engine and the core test suites, built a second time with emscripten in
# their own tree (one CMake tree holds one toolchain). Their tests join the
# native ones in the same ctest run.
include(ExternalProject)

find_program(KV_EMCMAKE emcmake REQUIRED)
find_program(KV_NODE node REQUIRED)
set(KV_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(KV_WASM_BINARY_DIR ${CMAKE_BINARY_DIR}/wasm)

ExternalProject_Add(kv_wasm
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/wasm
  BINARY_DIR ${KV_WASM_BINARY_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${KV_EMSCRIPTEN_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release
    -DKV_NODE=${KV_NODE}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

# ctest follows into the wasm tree so one run covers both builds.
file(WRITE ${CMAKE_BINARY_DIR}/kv_wasm_tests.cmake "subdirs(\"${KV_WASM_BINARY_DIR}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/kv_wasm_tests.cmake)

# The front end's engine facade against the built module, through Vitest
# (installed with the front end's npm packages).
# Every unit test file that loads the engine module (through engineModuleDir)
# runs here, so an engine-backed block is never left to skip; the real engine
# may take its time on a loaded machine (an import run out of memory took 9 s).
if(KV_FRONTEND AND BUILD_TESTING)
  file(GLOB_RECURSE kv_unit_tests CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/frontend
       ${CMAKE_SOURCE_DIR}/frontend/src/*.test.ts ${CMAKE_SOURCE_DIR}/frontend/src/*.test.tsx)
  set(kv_engine_tests)
  foreach(file IN LISTS kv_unit_tests)
    file(STRINGS ${CMAKE_SOURCE_DIR}/frontend/${file} uses REGEX "engineModuleDir" LIMIT_COUNT 1)
    if(uses)
      list(APPEND kv_engine_tests ${file})
    endif()
  endforeach()
  list(SORT kv_engine_tests)
  add_test(NAME engine_facade
           COMMAND ${KV_NODE} node_modules/vitest/vitest.mjs run --testTimeout=60000 --hookTimeout=60000 ${kv_engine_tests}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/frontend)
  set_tests_properties(engine_facade PROPERTIES
    ENVIRONMENT KV_ENGINE_MODULE_DIR=${KV_WASM_BINARY_DIR}/zarvik-wasm TIMEOUT 300 LABELS frontend)
endif()
