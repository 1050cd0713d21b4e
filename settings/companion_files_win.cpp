#include "settings/companion_files_win.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "kestrola_companion_files.h"
#include "settings/unique_file_handle_win.h"

namespace {
constexpr DWORD kReadChunk = 64 * 1024;
constexpr ULONG kSha256Bytes = 32;

// The SHA-256 of a file's bytes in lower-case hex; empty when it cannot be read.
std::string Sha256OfFile(const std::wstring& path) {
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return {};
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
        if (!ReadFile(file.get(), chunk.data(), kReadChunk, &read, nullptr)) ok = false;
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
}  // namespace

void RemoveShippedCompanionFiles(const std::wstring& folder) {
    const std::vector<ShippedFile> shipped(std::begin(kShippedCompanionFiles), std::end(kShippedCompanionFiles));
    std::vector<FoundCompanion> found;
    for (const ShippedFile& file : shipped) {
        const std::wstring path = folder + L"\\" + file.name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        const bool plain = !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        found.push_back({file.name, plain, plain ? Sha256OfFile(path) : std::string()});
    }
    for (const std::wstring& name : CompanionFilesToRemove(found, shipped)) DeleteFileW((folder + L"\\" + name).c_str());
}
