#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// What the reader thread publishes after each pass; a plain value, copied
// whole across the thread boundary.

struct IndicatorStyle {
    std::wstring fontName;      // empty when not available
    float fontSize = 0.0f;      // points; 0 when not available
    uint32_t textColor = 0;     // COLORREF 0x00BBGGRR, meaningful only with hasTextColor
    bool hasTextColor = false;
};

struct IndicatorLine {
    std::wstring text;  // never empty, holds at least one letter
    RECT rect{};        // never empty
};

struct PrimaryIndicator {
    bool found = false;
    bool fresh = false;
    RECT buttonRect{};
    uint32_t dpi = 96;
    std::vector<IndicatorLine> lines;
    IndicatorStyle style;
};

struct SecondaryTaskbarInfo {
    HWND hwnd = nullptr;
    bool valid = false;
    bool vertical = false;
    int32_t trayStart = 0;
    int32_t farEdge = 0;
    int32_t contentEnd = 0;
    bool hasContentEnd = false;
};

struct TaskbarSnapshot {
    PrimaryIndicator indicator;
    std::vector<SecondaryTaskbarInfo> taskbars;
};

// Whether two snapshots hold the same readings, field by field.
bool SameSnapshot(const TaskbarSnapshot& a, const TaskbarSnapshot& b);

// The entry of `window`: the last one when several name it (the latest
// reading), null when none does.
inline const SecondaryTaskbarInfo* FindTaskbarEntry(const std::vector<SecondaryTaskbarInfo>& taskbars,
                                                    HWND window) {
    for (auto entry = taskbars.rbegin(); entry != taskbars.rend(); ++entry)
        if (entry->hwnd == window) return &*entry;
    return nullptr;
}
