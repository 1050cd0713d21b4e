/*
 * Builds the test desktops in taskbar_shapes.h from the scenario files compiled into the fake
 * shell. Each function loads one file and adds a display name, the file name and the text lines
 * the program should copy. Windows11Shape24H2 first rewrites the two-line text in its scenario to
 * use the requested line break. Windows10Shape also overrides the tray start and the theme.
 */
#include "support/taskbar_shapes.h"

#include "tools/fake_shell/scenarios/scenario_files.h"

namespace fakeshell {
namespace {

// A scenario name that ScenarioFile does not know gives an empty scenario text, not a null
// pointer.
std::wstring File(const char* name) {
    const wchar_t* text = ScenarioFile(name);
    return text ? text : L"";
}

}  // namespace

TaskbarShape Windows11Shape24H2(const wchar_t* lineBreak) {
    std::wstring scenario = File("windows11-24h2-two-lines");
    const std::wstring written = L"ENG\\u000AUS";
    std::wstring replacement = L"ENG";
    for (const wchar_t* c = lineBreak; *c; ++c) replacement += *c == L'\r' ? L"\\u000D" : L"\\u000A";
    replacement += L"US";
    const size_t at = scenario.find(written);
    // Only the first occurrence is replaced. When the escaped text is absent, the scenario stays
    // as loaded, but the expected line still uses `lineBreak`.
    if (at != std::wstring::npos) scenario.replace(at, written.size(), replacement);
    return {"Windows 11 24H2, one text block", "windows11-24h2-two-lines", scenario,
            {std::wstring(L"ENG") + lineBreak + L"US"}};
}

TaskbarShape Windows11Shape22H2Wrapper() {
    return {"Windows 11 22H2, text block below a wrapper", "windows11-22h2", File("windows11-22h2"), {L"ENG\nUS"}};
}

TaskbarShape Windows11ShapeTwoBlocks() {
    return {"Windows 11, two text blocks", "windows11-two-blocks", File("windows11-two-blocks"), {L"ENG", L"US"}};
}

TaskbarShape Windows11ShapeImageOnly() {
    return {"Windows 11 24H2, image-only indicator", "windows11-image-only", File("windows11-image-only"), {}};
}

TaskbarShape Windows11ShapeAutoHidden() {
    return {"Windows 11 24H2, auto-hidden primary taskbar", "windows11-auto-hidden", File("windows11-auto-hidden"), {}};
}

TaskbarShape Windows10Shape() {
    TaskbarShape shape{"Windows 10, light theme", "windows10", File("windows10"), {}};
    // The tray starts 8 px before the right edge of the 1920 px screen, at x = 1912.
    shape.secondaryTrayStart = 1920 - 8;
    shape.light = true;
    return shape;
}

}  // namespace fakeshell
