// The UI Automation class identifiers, defined once for the whole program.
#include <windows.h>
#include <initguid.h>
#include <uiautomationclient.h>
