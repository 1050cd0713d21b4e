# UI Automation client declarations. The toolchain's own header is used when it
# declares the client (MSVC, newer MinGW). mingw-w64 10 ships an empty one; then
# the Wine development headers' two files are linked into the build tree and put
# ahead of the toolchain's include directory.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <windows.h>
#include <uiautomation.h>
int main() { IUIAutomation* a = nullptr; return a != nullptr; }" KESTROLA_TOOLCHAIN_HAS_UIA)

add_library(uiautomation_headers INTERFACE)
if(NOT KESTROLA_TOOLCHAIN_HAS_UIA)
  find_path(WINE_UIA_INCLUDE_DIR uiautomationclient.h
    PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT WINE_UIA_INCLUDE_DIR)
    message(FATAL_ERROR "No UI Automation client declarations: install libwine-dev")
  endif()
  set(_uia_dir ${CMAKE_BINARY_DIR}/uia_include)
  file(MAKE_DIRECTORY ${_uia_dir})
  foreach(header uiautomationclient.h uiautomationcore.h)
    file(CREATE_LINK ${WINE_UIA_INCLUDE_DIR}/${header} ${_uia_dir}/${header} SYMBOLIC)
  endforeach()
  # A small umbrella so sources include one name with every toolchain.
  target_include_directories(uiautomation_headers BEFORE INTERFACE ${_uia_dir})
endif()
