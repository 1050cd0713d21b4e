#pragma once
#include <windows.h>

// What other copies of the program (and the settings code) need to know about
// a running instance: its window classes and title, and its quit request.
constexpr wchar_t kAppTitle[] = L"Vornik.Kestrola";
constexpr wchar_t kMainWindowClass[] = L"Vornik.Kestrola.Main";
constexpr wchar_t kOverlayWindowClass[] = L"Vornik.Kestrola.Overlay";
constexpr UINT WM_REMOTE_QUIT = WM_APP + 2;
