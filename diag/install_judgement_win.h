#pragma once
#include <string>

#include "diag/program_lines.h"

// The folder kind the uninstall would see for the executable at `exePath`:
// the one place the report asks for the uninstall's judgement.
ProgramFolderKind JudgeProgramFolder(const std::wstring& exePath);
