#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <vector>

#include "settings/cleanup_command.h"
#include "settings/uninstall.h"
#include "settings/unique_file_handle_win.h"

using Microsoft::WRL::ComPtr;

namespace {
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Opening a folder needs backup semantics; no access right is asked for, so
// that folders the user may not list still tell who they are. A link is
// followed: its target is the folder that would be compared.
std::optional<FolderIdentity> ReadFolderIdentity(const std::wstring& path) {
    UniqueFileHandle folder(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(folder.get(), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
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
