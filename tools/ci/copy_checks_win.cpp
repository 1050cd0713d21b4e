// The copy on the real desktop: the primary taskbar's input indicator as the
// program's own reader reads it, the overlay over the stand-in taskbar where
// the program's own placement rules put it, and its text pixels against the
// original's.
#include <ole2.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/unique_handle.h"
#include "overlay/overlay_update.h"
#include "overlay/snapshot_views_win.h"
#include "reader/taskbar_scanner_win.h"
#include "reader/uia_client_win.h"
#include "tools/ci/probe.h"
#include "tools/ci/text_fidelity.h"

namespace probe {
namespace {

using Microsoft::WRL::ComPtr;

// The reader works in a multithreaded apartment; so does every probe command.
struct MultithreadedApartment {
    // ok records whether CoInitializeEx succeeded, so the destructor calls CoUninitialize only for
    // a call that succeeded (S_FALSE, for a thread already in this apartment, counts too and needs
    // its balancing call).
    MultithreadedApartment() : ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~MultithreadedApartment() {
        if (ok) CoUninitialize();
    }
    // Copying is deleted so each successful initialisation is balanced by exactly one
    // CoUninitialize.
    MultithreadedApartment(const MultithreadedApartment&) = delete;
    MultithreadedApartment& operator=(const MultithreadedApartment&) = delete;
    bool ok;
};

// The primary indicator as the program's reader reads it now.
bool ReadIndicator(PrimaryIndicator& indicator) {
    // The apartment is declared before the scanner so it is destroyed after it: the scanner's COM
    // objects are released while COM is still initialised on this thread.
    MultithreadedApartment apartment;
    TaskbarScanner scanner;
    if (!scanner.openAutomation() || !scanner.scanPrimaryIndicator(indicator)) return false;
    // The scan fills in what it reads; found and fresh are set here so the indicator counts as
    // current when it is turned into a view later.
    indicator.found = indicator.fresh = true;
    return true;
}

// Whether the primary taskbar has the Windows 11 tray's buttons at all (a
// Windows 10-style taskbar's tray is made of Win32 windows).
bool HasXamlTray() {
    // Declared first for the same reason as in ReadIndicator: root and button are released before
    // CoUninitialize runs.
    MultithreadedApartment apartment;
    UiaClient client;
    ComPtr<IUIAutomationElement> root;
    ComPtr<IUIAutomationElement> button;
    const HWND primary = FindWindowW(L"Shell_TrayWnd", nullptr);
    // Short-circuits to false when there is no Shell_TrayWnd window, UI Automation cannot be
    // opened, the element cannot be had, or no descendant matches the tray icon condition.
    return primary && client.openAutomation() && SUCCEEDED(client.automation->ElementFromHandle(primary, &root)) &&
           root && SUCCEEDED(root->FindFirst(TreeScope_Descendants, client.trayIconCondition.Get(), &button)) &&
           button;
}

// Formats as left,top then width x height; {10, 20, 110, 60} gives "[10,20 100x40]".
std::wstring Rect(const RECT& r) {
    return L"[" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(r.right - r.left) +
           L"x" + std::to_wstring(r.bottom - r.top) + L"]";
}

void SayIndicator(const PrimaryIndicator& indicator) {
    std::wstring lines;
    // Each line is appended as a space, its quoted text and its rectangle, so an indicator with no
    // lines prints "lines:" with nothing after it.
    for (const IndicatorLine& line : indicator.lines) lines += L" \"" + line.text + L"\" " + Rect(line.rect);
    Say(L"indicator button %ls dpi=%u font=\"%ls\" %.1fpt, lines:%ls", Rect(indicator.buttonRect).c_str(),
        indicator.dpi, indicator.style.fontName.c_str(), static_cast<double>(indicator.style.fontSize), lines.c_str());
}

ElementRect Plain(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Where the program places its copy of `indicator` over `taskbar`, by its own
// content and placement rules; nothing when it shows its own label instead
// (its width then depends on a measurement) or when the copy does not fit.
std::optional<RECT> ExpectedOverlay(const PrimaryIndicator& indicator, HWND taskbar) {
    // The apartment again outlives the scanner, and this scan runs in its own apartment apart from
    // ReadIndicator's.
    MultithreadedApartment apartment;
    TaskbarScanner scanner;
    RECT bar{};
    if (!scanner.openAutomation() || !GetWindowRect(taskbar, &bar)) return std::nullopt;
    const SecondaryTaskbarInfo entry = scanner.scanSecondaryTaskbar(taskbar, nullptr);
    if (!entry.valid) return std::nullopt;
    const IndicatorView view = IndicatorViewOf(indicator);
    // With the program's own label the width would depend on a text measurement this probe does
    // not make, so no place is predicted.
    if (UsesOwnLabel(view)) return std::nullopt;
    const float scale = ScaleForDpi(GetDpiForWindow(taskbar));
    const TaskbarView taskbarView = ViewOf(entry);
    const OverlayContent content =
        ComputeContent(view, taskbarView.vertical, bar.bottom - bar.top, scale, L"", 0.0f, true);
    const Placement placement = PlaceOverlay(Plain(bar), taskbarView, scale, content.widthDip, content.heightDip);
    if (!placement.fits) return std::nullopt;
    return RECT{placement.rect.left, placement.rect.top, placement.rect.right, placement.rect.bottom};
}

// The window directly above `window` in the z-order, skipping none.
HWND DirectlyAbove(HWND window) { return GetWindow(window, GW_HWNDPREV); }

// Copies a screen rectangle into RGB pixels; an empty or inverted rectangle, or any failed GDI
// step, gives an empty Picture.
Picture Capture(const RECT& r) {
    Picture picture;
    picture.width = r.right - r.left;
    picture.height = r.bottom - r.top;
    if (picture.width <= 0 || picture.height <= 0) return Picture{};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    UniqueMemoryDc memory(CreateCompatibleDC(screen));
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bool copied = false;
    if (memory && bitmap && bits) {
        const HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
        // CAPTUREBLT makes layered windows on screen part of the copy, not only ordinary ones.
        copied = BitBlt(memory.get(), 0, 0, picture.width, picture.height, screen, r.left, r.top,
                        SRCCOPY | CAPTUREBLT) != FALSE;
        // GdiFlush makes GDI finish its pending drawing into the DIB section before its bits are
        // read directly.
        GdiFlush();
        // The old object is put back so the bitmap is no longer selected when the memory DC and
        // the bitmap are destroyed.
        SelectObject(memory.get(), old);
    }
    ReleaseDC(nullptr, screen);
    if (!copied) return Picture{};
    const auto* bgra = static_cast<const unsigned char*>(bits);
    // The DIB rows are 32-bit blue, green, red, unused; bytes 2, 1 and 0 of each pixel give red,
    // green and blue.
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = {bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]};
    return picture;
}

// Shrinks each side by kTextBoxInset, so a 48 px wide button becomes 48 minus twice the inset.
RECT Inset(const RECT& r) {
    return {r.left + kTextBoxInset, r.top + kTextBoxInset, r.right - kTextBoxInset, r.bottom - kTextBoxInset};
}

}  // namespace

// On failure button is left as it was.
bool PrimaryIndicatorButton(RECT& button) {
    PrimaryIndicator indicator;
    if (!ReadIndicator(indicator)) return false;
    button = indicator.buttonRect;
    return true;
}

int WaitForIndicator(DWORD seconds) {
    PrimaryIndicator indicator;
    const ULONGLONG started = GetTickCount64();
    // Each attempt opens a fresh apartment and scanner through ReadIndicator until one succeeds or
    // the time runs out.
    if (WaitFor([&] { return ReadIndicator(indicator); }, seconds * 1000)) {
        Say(L"ok: the primary taskbar shows the input indicator after %llu ms", GetTickCount64() - started);
        SayIndicator(indicator);
        return 0;
    }
    // Reached only after the whole wait: a taskbar without tray icon buttons is a pass, one with
    // buttons but no letter text is a failure.
    if (!HasXamlTray()) {
        Say(L"ok: no input indicator in UI Automation: the primary taskbar has no SystemTrayIcon button (a Windows "
            L"10-style taskbar); the overlay shows the program's own label");
        return 0;
    }
    Say(L"FAIL: the primary taskbar has SystemTrayIcon buttons, but none holds text with a letter within %lu s",
        seconds);
    return 1;
}

int CheckOverlay(DWORD seconds) {
    const HWND standIn = FindStandIn();
    if (!standIn) {
        Say(L"FAIL: no stand-in taskbar (desktop_probe standin EDGE)");
        return 1;
    }
    RECT bar{};
    GetWindowRect(standIn, &bar);
    PrimaryIndicator indicator;
    const bool found = ReadIndicator(indicator);
    const std::optional<RECT> expected = found ? ExpectedOverlay(indicator, standIn) : std::nullopt;
    HWND overlay = nullptr;
    RECT at{};
    // Sets overlay and at on every attempt, so after a timeout they hold the last attempt's values
    // for the failure report.
    const auto placed = [&] {
        overlay = OverlayOver(standIn);
        if (!overlay || !GetWindowRect(overlay, &at) || DirectlyAbove(standIn) != overlay) return false;
        return expected ? EqualRect(&at, &*expected) != FALSE : true;
    };
    const ULONGLONG started = GetTickCount64();
    if (!WaitFor(placed, seconds * 1000)) {
        // The reasons are tried in the order the lambda checks them: no overlay, then the z-order,
        // then the place.
        if (!overlay) {
            Say(L"FAIL: no visible overlay of the program over the stand-in %ls within %lu s", Rect(bar).c_str(),
                seconds);
        } else if (DirectlyAbove(standIn) != overlay) {
            const HWND above = DirectlyAbove(standIn);
            Say(L"FAIL: the overlay is not directly above the stand-in: directly above it is %p (class %ls)",
                static_cast<void*>(above), above ? ClassOf(above).c_str() : L"none");
        } else {
            Say(L"FAIL: the overlay stands at %ls, the program's placement gives %ls", Rect(at).c_str(),
                Rect(*expected).c_str());
        }
        return 1;
    }
    Say(L"ok: overlay %p at %ls over the stand-in %ls, visible, directly above it (after %llu ms)",
        static_cast<void*>(overlay), Rect(at).c_str(), Rect(bar).c_str(), GetTickCount64() - started);
    if (expected) {
        Say(L"ok: where the program's placement puts the copy of the indicator it reads");
    } else {
        Say(L"note: %ls: the overlay's place is not computed", found ? L"the copy would not fit"
                                                                     : L"no indicator found, the program shows its own label");
    }
    return 0;
}

int CompareTextPixels(DWORD seconds) {
    PrimaryIndicator indicator;
    if (!ReadIndicator(indicator)) {
        Say(L"FAIL: no input indicator on the primary taskbar to compare with");
        return 1;
    }
    const HWND standIn = FindStandIn();
    const HWND overlay = standIn ? OverlayOver(standIn) : nullptr;
    if (!overlay) {
        Say(L"FAIL: no overlay over the stand-in taskbar");
        return 1;
    }
    RECT copyRect{};
    GetWindowRect(overlay, &copyRect);
    const UINT copyDpi = GetDpiForWindow(standIn);
    // The same button-relative box in both: the button and the overlay
    // inset a little, the smaller of the two sizes.
    RECT original = Inset(indicator.buttonRect);
    RECT copy = Inset(copyRect);
    // Both boxes are cut to the smaller width and height from their top-left corners; a 40x40
    // original and a 44x36 copy both become 40x36.
    const LONG width = std::min(original.right - original.left, copy.right - copy.left);
    const LONG height = std::min(original.bottom - original.top, copy.bottom - copy.top);
    original.right = original.left + width;
    original.bottom = original.top + height;
    copy.right = copy.left + width;
    copy.bottom = copy.top + height;
    Fidelity fidelity;
    // Captures and compares again until the result is faithful or the time runs out; fidelity
    // keeps the last comparison for the report and judgement below.
    WaitFor([&] { return Faithful(fidelity = CompareText(Capture(original), Capture(copy))); }, seconds * 1000);
    Say(L"original %ls at dpi %u, copy %ls at dpi %u: text pixels %d, matching within %d levels: %.1f %%",
        Rect(original).c_str(), indicator.dpi, Rect(copy).c_str(), copyDpi, fidelity.text, kMatchLevels,
        100.0 * fidelity.share());
    // At different DPIs the text is drawn at different sizes, so the result is reported and the
    // check passes without judging.
    if (indicator.dpi != copyDpi) {
        Say(L"note: the DPIs differ: the pixels are not judged");
        return 0;
    }
    if (!Faithful(fidelity)) {
        Say(L"FAIL: the copy's text pixels do not repeat the original's (at least %d text pixels, %.0f %% matching)",
            kFewestTextPixels + 1, 100.0 * kFaithfulShare);
        return 1;
    }
    Say(L"ok: the copy repeats the original's text pixels");
    return 0;
}

}  // namespace probe
