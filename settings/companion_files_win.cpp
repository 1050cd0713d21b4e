#include "settings/companion_files_win.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "kestrola_companion_files.h"
#include "settings/unique_file_handle_win.h"

namespace {
constexpr DWORD kReadChunk = 64 * 1024;
constexpr ULONG kSha256Bytes = 32;

// The SHA-256 of the bytes read through `file` from its start, in lower-case
// hex; empty when they cannot be read.
std::string Sha256Through(HANDLE file) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return {};
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
        BCryptCloseAlgorithmProvider(algorithm, 0);
        return {};
    }
    std::vector<unsigned char> chunk(kReadChunk);
    bool ok = true;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, chunk.data(), kReadChunk, &read, nullptr)) ok = false;
        if (!ok || read == 0) break;
        if (!BCRYPT_SUCCESS(BCryptHashData(hash, chunk.data(), read, 0))) ok = false;
    }
    unsigned char digest[kSha256Bytes] = {};
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, kSha256Bytes, 0));
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0xF]);
    }
    return text;
}

bool IsPlainFile(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO info = {};
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof(info))) return false;
    return !(info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool DeleteThrough(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition));
}
}  // namespace

void RemoveShippedCompanionFiles(const std::wstring& folder, CompanionFileSeam* seam) {
    const std::vector<ShippedFile> shipped(std::begin(kShippedCompanionFiles), std::end(kShippedCompanionFiles));
    for (const ShippedFile& file : shipped) {
        const std::wstring path = folder + L"\\" + file.name;
        // One handle from the check to the deletion: others may read the file
        // meanwhile but not change, rename or delete it, and a link is opened
        // as itself (and then is not a plain file), so what was hashed is what goes.
        UniqueFileHandle handle(CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                            nullptr));
        if (!handle) continue;
        const bool plain = IsPlainFile(handle.get());
        const FoundCompanion found{file.name, plain, plain ? Sha256Through(handle.get()) : std::string()};
        if (seam) seam->AfterHash(path);
        if (!CompanionFilesToRemove({found}, shipped).empty()) DeleteThrough(handle.get());
    }
}
