#pragma once
#include <string>

#include "settings/report_path_win.h"

// Builds the diagnostics report and writes it to DiagnosticsReportPath(),
// replacing any earlier one; true when the file was created and written.
// Call on a thread in the multithreaded COM apartment.
bool WriteDiagnosticsReport();
