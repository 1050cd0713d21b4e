#pragma once
#include <string>
#include <string_view>
#include <vector>

// A file the release zip carries beside the executable (README, licence...):
// its name there and the SHA-256 of its bytes, in lower-case hex.
struct ShippedFile {
    const wchar_t* name;
    const char* sha256;
};

// A file found in the program's folder under a shipped file's name.
struct FoundCompanion {
    std::wstring name;
    bool plainFile = false;  // a file, not a folder or a link
    std::string sha256;      // of its bytes, hex; empty when it could not be read
};

// The found files that uninstall removes: plain files whose name is a shipped
// one (ignoring ASCII case, as the file system does) and whose bytes are that
// file's. An edited copy, or anything else, stays and keeps the folder.
std::vector<std::wstring> CompanionFilesToRemove(const std::vector<FoundCompanion>& found,
                                                 const std::vector<ShippedFile>& shipped);
