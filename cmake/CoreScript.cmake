# The script build of the core: the WebAssembly module (a second configure of core/ through
# emcmake), the facade bundle from core/js, and the Core folder the application loads them from.
find_program(EMCMAKE emcmake REQUIRED)
find_program(NODE node REQUIRED)

# emcc runs its clang through ccache when there is one (EM_COMPILER_WRAPPER), as the native build does.
set(CORE_WASM_ENV NODE_PATH=/usr/share/nodejs)
if(CCACHE)
  list(APPEND CORE_WASM_ENV EM_COMPILER_WRAPPER=${CCACHE})
endif()

set(CORE_WASM_DIR ${CMAKE_BINARY_DIR}/core-wasm)
set(CORE_DIR ${CMAKE_BINARY_DIR}/Core)
file(GLOB_RECURSE CORE_WASM_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/core/src/*.cpp ${CMAKE_SOURCE_DIR}/core/src/*.h
  ${CMAKE_SOURCE_DIR}/core/wasm/*.cpp ${CMAKE_SOURCE_DIR}/core/wasm/*.h)
file(GLOB_RECURSE CORE_JS_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/core/js/src/*.js)

add_custom_command(
  OUTPUT ${CORE_WASM_DIR}/kestrova_core.js ${CORE_WASM_DIR}/kestrova_core.wasm
  COMMAND ${CMAKE_COMMAND} -E env ${CORE_WASM_ENV}
          ${EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/core -B ${CORE_WASM_DIR} -G Ninja
          -DCMAKE_BUILD_TYPE=Release > ${CMAKE_BINARY_DIR}/core-wasm-configure.log
  COMMAND ${CMAKE_COMMAND} -E env ${CORE_WASM_ENV} ${CMAKE_COMMAND} --build ${CORE_WASM_DIR}
  DEPENDS ${CORE_WASM_INPUTS} ${CMAKE_SOURCE_DIR}/core/CMakeLists.txt
  COMMENT "Building the WebAssembly core"
  VERBATIM)

add_custom_command(
  OUTPUT ${CORE_DIR}/kestrova-core.js ${CORE_DIR}/kestrova_core.wasm ${CORE_DIR}/sql-wasm.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORE_DIR}
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/core/js/build.mjs ${CORE_WASM_DIR}/kestrova_core.js ${CORE_DIR}/kestrova-core.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CORE_WASM_DIR}/kestrova_core.wasm ${CORE_DIR}/kestrova_core.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/core/js/node_modules/sql.js/dist/sql-wasm.wasm ${CORE_DIR}/sql-wasm.wasm
  DEPENDS ${CORE_WASM_DIR}/kestrova_core.js ${CORE_WASM_DIR}/kestrova_core.wasm ${CORE_JS_INPUTS}
          ${CMAKE_SOURCE_DIR}/core/js/build.mjs ${CMAKE_SOURCE_DIR}/core/js/package-lock.json
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/core/js
  COMMENT "Bundling kestrova-core.js into Core/"
  VERBATIM)

add_custom_target(core_script ALL DEPENDS ${CORE_DIR}/kestrova-core.js ${CORE_DIR}/kestrova_core.wasm ${CORE_DIR}/sql-wasm.wasm)
