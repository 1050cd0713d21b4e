/*
 * Lowers the limit by kProgramSectionUnits, but not below zero, only while the taskbars write,
 * then restores it for the program section.
 */
#include "diag/report_assembly.h"

#include "diag/program_lines.h"

void AssembleReport(DiagnosticsReport& report, const ReportParts& parts) {
    parts.head(report);
    const size_t limit = report.limitUnits;
    report.limitUnits = limit > kProgramSectionUnits ? limit - kProgramSectionUnits : 0;
    parts.taskbars(report);
    report.limitUnits = limit;
    parts.program(report);
    if (report.Whole()) report.AppendLine(kEndOfReportLine);
}
