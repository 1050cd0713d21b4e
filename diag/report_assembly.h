#pragma once
#include <functional>

#include "diag/report_text.h"

// The report's parts in their fixed order, each a writer that appends its
// lines to the report.
struct ReportParts {
    // The title, the system, active-window and layouts sections.
    std::function<void(DiagnosticsReport&)> head;
    // One section per taskbar, or the line that stands for them all.
    std::function<void(DiagnosticsReport&)> taskbars;
    // The program section.
    std::function<void(DiagnosticsReport&)> program;
};

// Writes the parts in order. However much the taskbars hold, the program
// section and the end line keep their room; the end line follows only a
// report whose every part was written whole, so that a reader can tell a
// finished report from one that lost lines.
void AssembleReport(DiagnosticsReport& report, const ReportParts& parts);
