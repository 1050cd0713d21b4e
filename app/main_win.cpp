#include <windows.h>

#include <cstdlib>
#include <exception>

#include "app/entry_point.h"

#if defined(__GLIBCXX__)
// libstdc++'s default terminate handler. Its own definition writes the active
// exception's demangled type name to standard error, which a GUI program does
// not have, and pulls the C++ name demangler (about 46 KB) into the static
// image. This one ends the process the same way, without the message.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    return RunEntryPoint(instance, commandLine);
}
