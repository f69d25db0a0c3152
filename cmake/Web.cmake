# The browser build's libraries: the same target names the native build finds on the system,
# made here from the static libraries scripts/web-build compiled into TB_WEB_DEPS. The targets
# that only tests, benchmarks, tools and the server use are not built for the browser.
if(NOT TB_WEB_DEPS)
  set(TB_WEB_DEPS "$ENV{TB_WEB_DEPS}")
endif()
if(NOT TB_WEB_DEPS OR NOT EXISTS "${TB_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "TB_WEB_DEPS must name the libraries scripts/web-build made "
                      "(build/web-deps/prefix)")
endif()

# tb_web_library(<target> <include dirs> <static libraries...>)
function(tb_web_library target includes)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib IN LISTS ARGN)
    list(APPEND libs "${TB_WEB_DEPS}/lib/${lib}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                             INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

set(inc "${TB_WEB_DEPS}/include")
tb_web_library(PkgConfig::SDL2 "${inc};${inc}/SDL2" libSDL2_image.a libSDL2_mixer.a libSDL2.a)
tb_web_library(PkgConfig::FREETYPE "${inc}/freetype2" libfreetype.a)
tb_web_library(SQLite::SQLite3 "${inc}" libsqlite3.a)
tb_web_library(OpenSSL::Crypto "${inc}" libcrypto.a)
# WebGL 2 is emscripten's own; the page is single-threaded (README.md, "Web build").
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::GLES PROPERTIES INTERFACE_LINK_OPTIONS "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
# HTTP goes through the browser's fetch (engine/web/http_fetch.cpp).
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)
set_target_properties(CURL::libcurl PROPERTIES INTERFACE_LINK_OPTIONS "-sFETCH=1")

# The older C++ library of the browser toolchain lacks a few C++20 pieces: engine/web/shim/.
# Coroutines are found in std by the shim; the compiler warns each time they come from there.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_compile_definitions(RAPIDJSON_HAS_STDSTRING=1)
# The game catches exceptions (bad files, bad replies); emscripten ignores them unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(SYSTEM "${inc}")

# Sources that only the desktop has, and their browser counterparts.
set(TB_PLATFORM_EXCLUDE "/engine/http_curl\\.cpp$" "/engine/render/font_find\\.cpp$"
                        "/engine/app_loop\\.cpp$" "/engine/platform_spawn\\.cpp$"
                        "/engine/render/driver_libraries\\.cpp$" "/engine/alsa_log\\.cpp$"
                        "/scenes/dev_server_admin\\.cpp$" "/sdk/sdk_thread\\.cpp$")
include_directories(BEFORE "${PROJECT_SOURCE_DIR}/engine/web/shim")
# The page's data files are packed at /assets (cmake/WebPage.cmake).
set(TB_DATA_ROOT "")
