#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shell_model/shared_state.h"

// What the fake shell shows and the UI Automation double serves: taskbar
// windows, each with the element tree under its own window element.

namespace fakeshell {

constexpr int32_t kButtonControlType = 50000;
constexpr int32_t kTextControlType = 50020;
constexpr int32_t kCustomControlType = 50025;
constexpr int32_t kPaneControlType = 50033;

// A string property; isNull makes the getters give a null BSTR.
struct OptionalText {
    std::wstring text;
    bool isNull = false;
};

// How a text attribute of an element's document range reads.
enum class AttributeKind : uint8_t { NotSupported, Mixed, Value };

struct TextStyle {
    AttributeKind fontNameKind = AttributeKind::NotSupported;
    std::wstring fontName;
    AttributeKind sizeKind = AttributeKind::NotSupported;
    double size = 0.0;  // points
    AttributeKind weightKind = AttributeKind::NotSupported;
    int32_t weight = 0;
    AttributeKind colorKind = AttributeKind::NotSupported;
    uint32_t color = 0;  // COLORREF 0x00BBGGRR
};

struct Element {
    uint32_t uid = 0;  // unique for the life of the fake shell; never reused
    std::wstring ref;  // scenario label that commands use; may be empty
    OptionalText className;
    OptionalText automationId;
    OptionalText name;
    OptionalText frameworkId;
    int32_t controlType = kCustomControlType;
    RECT rect{};  // screen coordinates, physical pixels
    bool offscreen = false;
    bool isControl = true;
    bool isContent = true;
    bool hasText = false;  // offers the text pattern
    TextStyle text;
    uint32_t slowMs = 0;  // every call on this element but the connection; 0: fast
    std::vector<Element> children;
};

enum class TaskbarKind : uint8_t { Primary, Secondary };

struct Taskbar {
    std::wstring name;
    TaskbarKind kind = TaskbarKind::Secondary;
    RECT rect{};
    bool visible = true;
    bool light = false;  // theme of the drawing
    uint32_t slowMs = 0;
    uint32_t slowOperations = kOpAll;
    int32_t failure = 0;  // HRESULT; 0: calls succeed
    uint32_t failOperations = kOpAll;
    uint64_t hwnd = 0;
    Element root;  // the window's element; the scenario's elements are its children
};

// A monitor the scenario expects the desktop to have (the shell cannot make
// monitors; the session that starts it sets them up).
struct Monitor {
    RECT rect{};
    bool primary = false;
    uint32_t dpi = 0;  // 0: any
};

struct Desktop {
    std::vector<Taskbar> taskbars;
};

inline const wchar_t* WindowClassOf(TaskbarKind kind) {
    return kind == TaskbarKind::Primary ? L"Shell_TrayWnd" : L"Shell_SecondaryTrayWnd";
}

}  // namespace fakeshell
