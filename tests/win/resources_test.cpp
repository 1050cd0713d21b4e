#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "support/process.h"

namespace {

// Reads resources from the built executable without running it.
class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(testsupport::ProgramPath().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }

    std::string Resource(const wchar_t* type, const wchar_t* name) {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        const void* data = LockResource(LoadResource(module, found));
        return std::string(static_cast<const char*>(data), SizeofResource(module, found));
    }

    HMODULE module = nullptr;
};

TEST_F(ProgramResources, ManifestAsksNoElevationAndPerMonitorDpi) {
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    for (const char* expected : {
             R"(<assemblyIdentity type="win32" name="Vornik.Kestrola" version="1.0.0.0"/>)",
             R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
             R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
             R"(>true/PM</dpiAware>)",
             R"(>PerMonitorV2</dpiAwareness>)",
         })
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
}

TEST_F(ProgramResources, VersionBlockNamesTheProgram) {
    const std::wstring path = testsupport::ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"FileDescription", L"Vornik.Kestrola"}, {L"FileVersion", L"1.0.0"},
        {L"ProductName", L"Vornik.Kestrola"},     {L"ProductVersion", L"1.0.0"},
        {L"OriginalFilename", L"Vornik.Kestrola.exe"},
    };
    for (const auto& [name, value] : strings) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) << name;
        EXPECT_STREQ(text, value) << name;
    }
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroupHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

uint32_t BigEndian32(const std::string& data, size_t offset) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.data() + offset);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

TEST_F(ProgramResources, OneIconGroupWithEightPngImages) {
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), sizeof(IconGroupHeader));
    const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
    ASSERT_EQ(header->count, 8);
    ASSERT_EQ(group.size(), sizeof(IconGroupHeader) + 8 * sizeof(IconGroupEntry));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);

    std::set<uint32_t> sizes;
    for (int i = 0; i < header->count; ++i) {
        EXPECT_EQ(entries[i].bitCount, 32);
        const std::string image = Resource(RT_ICON, MAKEINTRESOURCEW(entries[i].id));
        ASSERT_GT(image.size(), 24u);
        ASSERT_EQ(image.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << "image " << i << " is not PNG";
        const uint32_t width = BigEndian32(image, 16), height = BigEndian32(image, 20);
        EXPECT_EQ(width, height);
        EXPECT_EQ(image[25], 6) << "colour type RGBA";
        sizes.insert(width);
    }
    EXPECT_EQ(sizes, (std::set<uint32_t>{16, 20, 24, 32, 40, 48, 64, 256}));
}

}  // namespace
