#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <vector>

#include "settings/cleanup_command.h"
#include "settings/file_identity_win.h"
#include "settings/uninstall.h"

using Microsoft::WRL::ComPtr;

namespace {
// A link is followed: its target is the folder that would be compared.
std::optional<FolderIdentity> ReadFolderIdentity(const std::wstring& path) {
    const std::optional<PathIdentity> found = ReadPathIdentity(path);
    if (!found || !(found->attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    return found->identity;
}

// Every known folder that has a path on this system (virtual ones have none
// and cannot be the program's folder), or nothing when the list cannot be had.
std::optional<std::vector<FolderFacts>> ReadKnownFolders(IKnownFolderManager& manager) {
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (FAILED(manager.GetFolderIds(&ids, &count)) || !ids) return std::nullopt;
    std::vector<FolderFacts> folders;
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IKnownFolder> known;
        if (FAILED(manager.GetFolder(ids[i], &known)) || !known) continue;
        PWSTR path = nullptr;
        if (SUCCEEDED(known->GetPath(0, &path)) && path) folders.push_back({path, ReadFolderIdentity(path)});
        CoTaskMemFree(path);
    }
    CoTaskMemFree(ids);
    return folders;
}

KnownFolderCheck CheckWithManager(const std::wstring& folder) {
    ComPtr<IKnownFolderManager> manager;
    if (FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&manager))))
        return KnownFolderCheck::Unknown;
    // The system's own lookup goes by text; a hit settles it, a miss (or
    // Wine's E_NOTIMPL) proves nothing.
    ComPtr<IKnownFolder> found;
    if (SUCCEEDED(manager->FindFolderFromPath(folder.c_str(), FFFP_EXACTMATCH, &found)) && found)
        return KnownFolderCheck::Known;
    return MatchKnownFolder({folder, ReadFolderIdentity(folder)}, ReadKnownFolders(*manager.Get()),
                            SameTextIgnoringCase);
}
}  // namespace

KnownFolderCheck CheckKnownFolder(const std::wstring& folder) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const KnownFolderCheck result = CheckWithManager(folder);
    if (SUCCEEDED(init)) CoUninitialize();
    return result;
}

ProgramFolderFacts InspectProgramFolder(const std::wstring& folder) {
    ProgramFolderFacts facts;
    facts.path = folder;
    if (IsDriveRootText(folder)) return facts;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    facts.attributesRead = attributes != INVALID_FILE_ATTRIBUTES;
    facts.isReparsePoint = facts.attributesRead && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (facts.attributesRead && !facts.isReparsePoint) facts.knownFolder = CheckKnownFolder(folder);
    return facts;
}
