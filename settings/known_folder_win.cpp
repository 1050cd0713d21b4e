#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include "settings/cleanup_command.h"
#include "settings/uninstall.h"

using Microsoft::WRL::ComPtr;

namespace {
bool SameFolder(std::wstring_view a, std::wstring_view b) {
    a = WithoutTrailingBackslashes(a);
    b = WithoutTrailingBackslashes(b);
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The slow way, for when the manager cannot look the path up itself (Wine
// does not implement that): every known folder's own path. A folder whose path
// cannot be had (virtual, or not on this system) cannot be `folder`.
KnownFolderCheck CompareWithEveryKnownFolder(IKnownFolderManager& manager, const std::wstring& folder) {
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (FAILED(manager.GetFolderIds(&ids, &count)) || !ids) return KnownFolderCheck::Unknown;
    KnownFolderCheck result = KnownFolderCheck::NotKnown;
    for (UINT i = 0; i < count && result == KnownFolderCheck::NotKnown; ++i) {
        ComPtr<IKnownFolder> known;
        if (FAILED(manager.GetFolder(ids[i], &known)) || !known) continue;
        PWSTR path = nullptr;
        if (SUCCEEDED(known->GetPath(0, &path)) && path && SameFolder(path, folder))
            result = KnownFolderCheck::Known;
        CoTaskMemFree(path);
    }
    CoTaskMemFree(ids);
    return result;
}

KnownFolderCheck CheckWithManager(const std::wstring& folder) {
    ComPtr<IKnownFolderManager> manager;
    if (FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&manager))))
        return KnownFolderCheck::Unknown;
    ComPtr<IKnownFolder> found;
    if (SUCCEEDED(manager->FindFolderFromPath(folder.c_str(), FFFP_EXACTMATCH, &found)))
        return found ? KnownFolderCheck::Known : KnownFolderCheck::NotKnown;
    // A failed lookup proves nothing: it may be unimplemented or refused.
    return CompareWithEveryKnownFolder(*manager.Get(), folder);
}
}  // namespace

KnownFolderCheck CheckKnownFolder(const std::wstring& folder) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const KnownFolderCheck result = CheckWithManager(folder);
    if (SUCCEEDED(init)) CoUninitialize();
    return result;
}

bool MayRemoveProgramFolder(const std::wstring& folder) {
    return !IsDriveRootText(folder) && CheckKnownFolder(folder) == KnownFolderCheck::NotKnown;
}
