/*
 * Runs the program's own reader against the test desktop and explains the result in words.
 * ReadIndicatorAsTheProgram runs the reader's scans on a worker thread. When the primary indicator
 * is not found, WhyNotFound applies the scan's rules to the scenario model and names the first
 * rule that no element passes. DescribeStyle reports the font as read, and uses FamilyKnown and
 * WineReplacement to say what the test desktop really draws it with.
 */
#include "tools/replay/replay_indicator_win.h"

#include <windows.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <cstdio>
#include <thread>

#include "overlay/overlay_update.h"
#include "reader/indicator_decisions.h"
#include "reader/system_letter_win.h"
#include "reader/taskbar_scanner_win.h"
#include "tools/replay/replay_text_win.h"

namespace replay {
namespace {
constexpr wchar_t kWineReplacementsKey[] = L"Software\\Wine\\Fonts\\Replacements";

// Depth-first, with each element before its children; the pointers stay valid only while the model
// they point into lives.
void Collect(const fakeshell::Element& e, std::vector<const fakeshell::Element*>& out) {
    out.push_back(&e);
    for (const fakeshell::Element& child : e.children) Collect(child, out);
}

// The scan's rules in its order, over the scenario: the first one that no
// element passes.
std::wstring WhyNotFound(const std::vector<fakeshell::Taskbar>& model) {
    // The loop does not stop at the first match, so with several primary taskbars the last one is
    // the one checked.
    const fakeshell::Taskbar* primary = nullptr;
    for (const fakeshell::Taskbar& t : model)
        if (t.kind == fakeshell::TaskbarKind::Primary) primary = &t;
    if (!primary) return L"the report has no primary taskbar";
    std::vector<const fakeshell::Element*> all;
    Collect(primary->root, all);
    std::vector<const fakeshell::Element*> trayButtons, ofClass;
    for (const fakeshell::Element* e : all)
        if (e->controlType == fakeshell::kButtonControlType && e->automationId.text == L"SystemTrayIcon")
            trayButtons.push_back(e);
    if (trayButtons.empty()) return L"no button with automation id \"SystemTrayIcon\" in the primary taskbar's tree";
    for (const fakeshell::Element* e : trayButtons)
        if (isIndicatorButtonClass(e->className.text)) ofClass.push_back(e);
    if (ofClass.empty()) return L"no tray button of class \"SystemTray.NormalButton\"";
    bool anyTextBlock = false;
    for (const fakeshell::Element* button : ofClass) {
        std::vector<TextChildRecord> records;
        for (const fakeshell::Element& child : button->children) {
            records.push_back({child.automationId.text, child.name.text,
                               {child.rect.left, child.rect.top, child.rect.right, child.rect.bottom}});
            anyTextBlock = anyTextBlock || child.automationId.text == kIndicatorTextBlockId;
        }
        // If the reader's own line collection succeeds on this model button, the scenario passes
        // every rule, so the failure lies in the scan of the live test desktop.
        if (!collectButtonLines(records, &isSystemLetter).lines.empty()) return L"the scan failed on the test desktop";
    }
    if (!anyTextBlock) return L"no tray button has text blocks (children with automation id \"InnerTextBlock\")";
    return L"no text block holds a letter in a non-empty rectangle";
}

bool FamilyKnown(const std::wstring& family) {
    Microsoft::WRL::ComPtr<IDWriteFactory> factory;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(factory.GetAddressOf()))))
        return false;
    Microsoft::WRL::ComPtr<IDWriteFontCollection> fonts;
    UINT32 index = 0;
    BOOL exists = FALSE;
    // Any failure in creating the factory or querying the system collection counts as unknown;
    // FALSE asks for no check for newly installed fonts.
    return SUCCEEDED(factory->GetSystemFontCollection(fonts.GetAddressOf(), FALSE)) &&
           SUCCEEDED(fonts->FindFamilyName(family.c_str(), &index, &exists)) && exists;
}

std::wstring WineReplacement(const std::wstring& family) {
    wchar_t value[256] = {};
    DWORD size = sizeof value;
    // Empty when the value is absent, is not a string, or is longer than the 256-character buffer.
    if (RegGetValueW(HKEY_CURRENT_USER, kWineReplacementsKey, family.c_str(), RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return {};
    return value;
}

// What the test desktop draws `family` with.
std::wstring DrawnAs(const std::wstring& family) {
    // Returns empty when the family is installed and Wine replaces nothing. For an unknown family,
    // the replacement looked up is the default family's, since that is the family that gets drawn.
    std::wstring used = family;
    std::wstring text;
    if (!FamilyKnown(family)) {
        used = kDefaultFontFamily;
        text = L"; " + DisplayQuote(family) + L" is unknown on the test desktop, the program falls back to " +
               DisplayQuote(used);
    }
    const std::wstring replacement = WineReplacement(used);
    if (!replacement.empty())
        text += L"; the test desktop draws " + DisplayQuote(used) + L" as " + DisplayQuote(replacement);
    return text;
}
}  // namespace

IndicatorReading ReadIndicatorAsTheProgram(const std::vector<fakeshell::Taskbar>& model,
                                           const std::vector<HWND>& secondaries) {
    IndicatorReading reading;
    std::thread worker([&reading, &secondaries] {
        // If COM fails, the thread returns with `reading` untouched: found stays false and
        // secondaries stays empty, shorter than the list asked for.
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
        {
            TaskbarScanner scanner;
            const bool opened = scanner.openAutomation();
            reading.found = opened && scanner.scanPrimaryIndicator(reading.indicator);
            // One entry per requested handle even when automation did not open, so positions still
            // line up with `secondaries`.
            for (HWND taskbar : secondaries)
                reading.secondaries.push_back(opened ? scanner.scanSecondaryTaskbar(taskbar, nullptr)
                                                     : SecondaryTaskbarInfo{});
        }
        CoUninitialize();
    });
    // Joined before returning, so the references the thread captured outlive every use it makes of
    // them.
    worker.join();
    if (!reading.found) reading.whyNotFound = WhyNotFound(model);
    return reading;
}

std::wstring DescribeStyle(const IndicatorStyle& style) {
    // An empty font name is printed as read, but its drawn form is judged for the default family.
    // A size of zero or less prints as none, as does an absent colour, and a size of 9.5 prints as
    // 9.5pt.
    const std::wstring family = style.fontName.empty() ? std::wstring(kDefaultFontFamily) : style.fontName;
    wchar_t size[32] = L"none";
    if (style.fontSize > 0.0f) swprintf(size, 32, L"%gpt", static_cast<double>(style.fontSize));
    wchar_t color[16] = L"none";
    if (style.hasTextColor) swprintf(color, 16, L"%08X", static_cast<unsigned>(style.textColor));
    return L"font " + DisplayQuote(style.fontName) + L" size " + size + L" colour " + color + DrawnAs(family);
}

}  // namespace replay
