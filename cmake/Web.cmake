# The browser build (emcmake): header-only libraries, compile and link flags.
#
# BELTDROP_WEB_HEADERS names a folder that links only the headers of the host's header-only
# packages (nlohmann, spdlog, fmt, CLI, glm, stb, tweeny): the host's /usr/include as a whole
# would bring its C library's headers in.
set(BELTDROP_WEB_HEADERS "" CACHE PATH "Folder of the header-only libraries for the browser build")
if(NOT IS_DIRECTORY "${BELTDROP_WEB_HEADERS}")
  message(FATAL_ERROR "BELTDROP_WEB_HEADERS must name the header folder made by scripts/build-web.sh")
endif()

function(beltdrop_header_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${BELTDROP_WEB_HEADERS}")
endfunction()
beltdrop_header_target(nlohmann_json::nlohmann_json)
beltdrop_header_target(glm::glm)
beltdrop_header_target(CLI11::CLI11)
beltdrop_header_target(fmt::fmt)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
beltdrop_header_target(spdlog::spdlog)
set_target_properties(spdlog::spdlog PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY"
  INTERFACE_LINK_LIBRARIES fmt::fmt)

# The renderer's OpenGL ES 3.0 (WebGL 2) path.
add_compile_definitions(BELTDROP_GLES)

# Bad input (a command line, a stored value) is answered through exceptions in a few places;
# emscripten's default turns every throw into an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page: beltdrop.js, .wasm and .data (assets and font) beside the files of web/, with the
# service worker's cache named after a hash of this build so a new build is picked up.
function(beltdrop_web_app target)
  # The renderer reads the game font and its baked atlas from the build's assets folder.
  set(fonts ${CMAKE_BINARY_DIR}/assets/fonts)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "-sEXPORTED_FUNCTIONS=['_main','_BeltdropPageHidden','_BeltdropState']"
    "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']"
    # SDL's audio resumes the page's AudioContext on the first touch through these.
    # (read from a file: their names start with '$', which the build tools would expand)
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web-library-functions.json
    -lidbfs.js
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${fonts}@${fonts}")
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSITE=${CMAKE_BINARY_DIR}/site -DWEB=${PROJECT_SOURCE_DIR}/web
            -DOUT=$<TARGET_FILE_DIR:${target}> -P ${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake
    COMMENT "Assembling the page in ${CMAKE_BINARY_DIR}/site")
endfunction()

# What Debian's emscripten C++ library (libc++ 13) lacks of the C++20/23 library the game uses.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/webcompat)
# The routines hand over to each other by a tail call (symmetric transfer), which WebAssembly
# needs the tail-call feature for (Chromium 112, Firefox 121, Safari 18.2).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# clang 14 finds the coroutine library in std::experimental and says so.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/webcompat/BeltdropCompat.h")
