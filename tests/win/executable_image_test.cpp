#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "support/process.h"

namespace {

// The executable as a file: a 64-bit GUI program that needs only system DLLs.
class ExecutableImage : public testing::Test {
protected:
    void SetUp() override {
        HANDLE file = CreateFileW(testsupport::ProgramPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        bytes.resize(GetFileSize(file, nullptr));
        DWORD read = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(file);
        ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
        nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
    }

    // File offset of a relative virtual address.
    size_t Offset(DWORD rva) const {
        const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize)
                return rva - section->VirtualAddress + section->PointerToRawData;
        return 0;
    }

    std::string bytes;
    const IMAGE_NT_HEADERS64* nt = nullptr;
};

TEST_F(ExecutableImage, IsA64BitGuiProgram) {
    EXPECT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(ExecutableImage, ImportsOnlySystemLibraries) {
    const std::set<std::string> system = {"advapi32.dll", "bcrypt.dll", "d2d1.dll", "dwrite.dll", "gdi32.dll",
                                          "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
                                          "shell32.dll", "user32.dll", "version.dll"};
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(directory.VirtualAddress, 0u);
    auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(bytes.data() + Offset(directory.VirtualAddress));
    int count = 0;
    for (; entry->Name != 0; ++entry, ++count) {
        std::string name = bytes.data() + Offset(entry->Name);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(system.count(name)) << "imports " << name;
    }
    EXPECT_GT(count, 0);
}

// The shipped image is the size-optimised, stripped release build: no symbol
// table, no debug sections (their long names are kept in a string table the
// section headers point at with "/<offset>"), and at most 320 KB (the
// uninstall's checks of folder rights, other sessions' instances and 128-bit
// file ids took it past 300 KB).
TEST_F(ExecutableImage, IsStrippedAndSmall) {
    EXPECT_EQ(nt->FileHeader.PointerToSymbolTable, 0u);
    EXPECT_EQ(nt->FileHeader.NumberOfSymbols, 0u);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const std::string name(reinterpret_cast<const char*>(section->Name),
                               strnlen(reinterpret_cast<const char*>(section->Name), IMAGE_SIZEOF_SHORT_NAME));
        EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
        EXPECT_NE(name.rfind("/", 0), 0u) << "section with a long name (debug data): " << name;
    }
    EXPECT_LE(bytes.size(), 320u * 1024u);
}

}  // namespace
