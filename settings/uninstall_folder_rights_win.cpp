/*
 * Reads the program folder's owner and DACL through a directory handle and turns each access entry
 * into a FolderAccessEntry for OthersMayChangeFolder. Trustees are sorted by comparing SIDs with
 * reference SIDs built once per call: the token's user, LocalSystem, Administrators and
 * TrustedInstaller. A reference SID that cannot be built never matches, so what it would name
 * counts as Other.
 */
#include "settings/uninstall_folder_rights_win.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "settings/unique_file_handle_win.h"

namespace {
// The Windows Modules Installer service (NT SERVICE\TrustedInstaller).
constexpr wchar_t kTrustedInstallerSid[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// A SID copied into a buffer of its own; empty when it could not be had.
class Sid {
public:
    explicit Sid(WELL_KNOWN_SID_TYPE type) {
        DWORD size = sizeof(bytes_);
        valid_ = CreateWellKnownSid(type, nullptr, bytes_, &size);
    }
    explicit Sid(const wchar_t* text) {
        PSID sid = nullptr;
        // ConvertStringSidToSidW allocates with LocalAlloc, hence the copy into bytes_ and the
        // LocalFree.
        if (!ConvertStringSidToSidW(text, &sid)) return;
        valid_ = CopySid(sizeof(bytes_), bytes_, sid);
        LocalFree(sid);
    }
    explicit Sid(PSID sid) { valid_ = sid && IsValidSid(sid) && CopySid(sizeof(bytes_), bytes_, sid); }
    bool Is(PSID other) const { return valid_ && other && EqualSid(const_cast<BYTE*>(bytes_), other); }

private:
    // SECURITY_MAX_SID_SIZE is the largest size any SID can have, so every copy fits; valid_ stays
    // false on any failure, and then Is returns false.
    BYTE bytes_[SECURITY_MAX_SID_SIZE] = {};
    bool valid_ = false;
};

Sid TokenUser() {
    HANDLE token = nullptr;
    // The cast picks the PSID constructor, since a bare nullptr would be ambiguous with the string
    // one; a failed open leaves the user counted as Other.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return Sid(static_cast<PSID>(nullptr));
    // GetTokenInformation writes the SID after the TOKEN_USER in this same buffer, hence the extra
    // room and the alignment for the cast.
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
    DWORD size = 0;
    const bool read = GetTokenInformation(token, ::TokenUser, buffer, sizeof(buffer), &size);
    CloseHandle(token);
    return Sid(read ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid : nullptr);
}

struct KnownTrustees {
    Sid user = TokenUser();
    Sid system{WinLocalSystemSid};
    Sid administrators{WinBuiltinAdministratorsSid};
    Sid trustedInstaller{kTrustedInstallerSid};

    FolderTrustee Of(PSID sid) const {
        if (user.Is(sid)) return FolderTrustee::User;
        if (system.Is(sid)) return FolderTrustee::System;
        if (administrators.Is(sid)) return FolderTrustee::Administrators;
        if (trustedInstaller.Is(sid)) return FolderTrustee::TrustedInstaller;
        return FolderTrustee::Other;
    }
};

// The trustee of an entry, for the entry kinds that grant or deny by SID.
PSID EntrySid(ACE_HEADER* header) {
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_DENIED_ACE_TYPE:
        return &reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart;
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        return &reinterpret_cast<ACCESS_ALLOWED_CALLBACK_ACE*>(header)->SidStart;
    default:
        return nullptr;
    }
}

bool Allows(BYTE type) {
    return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE ||
           type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
}
}  // namespace

std::optional<FolderRights> ReadFolderRights(const std::wstring& folder) {
    // READ_CONTROL is enough to read the owner and DACL, FILE_FLAG_BACKUP_SEMANTICS is needed to
    // open a directory, and full sharing lets the open succeed while others hold the folder.
    UniqueFileHandle handle(CreateFileW(folder.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return std::nullopt;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    const KnownTrustees trustees;
    FolderRights rights;
    rights.owner = trustees.Of(owner);
    // A null DACL leaves entries as nullopt, which OthersMayChangeFolder treats as open to
    // everyone.
    if (dacl) {
        rights.entries.emplace();
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            ACE_HEADER* header = nullptr;
            if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
            FolderAccessEntry entry;
            entry.allows = Allows(header->AceType);
            entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
            // An allowing entry of a form not read here counts as someone else's.
            const PSID sid = EntrySid(header);
            entry.trustee = sid ? trustees.Of(sid) : FolderTrustee::Other;
            // Every ACE form keeps its access mask right after the header, so this read also holds
            // for the object kinds.
            entry.mask = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->Mask;
            rights.entries->push_back(entry);
        }
    }
    // owner and dacl point into descriptor, so it is freed only after both are read.
    LocalFree(descriptor);
    return rights;
}
