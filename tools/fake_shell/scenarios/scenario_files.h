#pragma once

namespace fakeshell {

// The text of tools/fake_shell/scenarios/NAME.scenario as built in (NAME
// without the extension, "windows11-24h2" say); null for a name with no file.
const wchar_t* ScenarioFile(const char* name);

}  // namespace fakeshell
