/*
 * Loads the built executable as a data file and checks its embedded resources without running it:
 * the application manifest, the version block and the icon group. The fixture maps the module in
 * SetUp and frees it in TearDown. Resource copies out a resource's bytes, or returns an empty
 * string when the resource is absent, so a missing resource fails the later find or size checks.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "kestrola_version.h"
#include "support/process.h"

namespace {

// Reads resources from the built executable without running it.
class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        // These flags map the file only for resource lookup, so none of its code runs.
        module = LoadLibraryExW(testsupport::ProgramPath().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }

    // FindResourceW takes the name before the type, the reverse of this helper's parameter order.
    std::string Resource(const wchar_t* type, const wchar_t* name) {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        const void* data = LockResource(LoadResource(module, found));
        // The bytes are copied because the resource memory belongs to the module freed in
        // TearDown.
        return std::string(static_cast<const char*>(data), SizeofResource(module, found));
    }

    HMODULE module = nullptr;
};

// Each snippet only has to appear somewhere in the manifest, but it must match verbatim, including
// quote style and the self-closing slash. The identity's version comes from the same four-part
// version macro the build uses.
TEST_F(ProgramResources, ManifestAsksNoElevationAndPerMonitorDpi) {
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    const std::string identity =
        std::string(R"(<assemblyIdentity type="win32" name="Vornik.Kestrola" version=")") + KESTROLA_VERSION_QUAD + R"("/>)";
    for (const std::string& expected : {
             identity,
             std::string(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
             std::string(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"),
             std::string(R"(>true/PM</dpiAware>)"),
             std::string(R"(>PerMonitorV2</dpiAwareness>)"),
         })
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
}

// Common Controls version 6 gives the question and error boxes themed buttons.
TEST_F(ProgramResources, ManifestDependsOnCommonControlsSix) {
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    const size_t dependency = manifest.find("<dependentAssembly>");
    ASSERT_NE(dependency, std::string::npos);
    // Limits the attribute search to the first dependentAssembly block. If the closing tag is
    // missing, find returns npos and substr takes the rest of the manifest.
    const std::string assembly = manifest.substr(dependency, manifest.find("</dependentAssembly>") - dependency);
    for (const char* expected : {R"(type="win32")", R"(name="Microsoft.Windows.Common-Controls")",
                                 R"(version="6.0.0.0")", R"(publicKeyToken="6595b64144ccf1df")",
                                 R"(processorArchitecture="*")", R"(language="*")"})
        EXPECT_NE(assembly.find(expected), std::string::npos) << expected;
}

// The version block is what Explorer's properties, Task Manager and the
// startup-apps list show: the version of this build, who publishes it and
// what it is.
TEST_F(ProgramResources, VersionBlockNamesTheProgramAndItsPublisher) {
    const std::wstring path = testsupport::ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The fixed info packs major and minor into the high dword and patch and build into the low
    // one, with the build expected to be 0. For example, version 1.2.3 gives 0x00010002 and
    // 0x00030000.
    const DWORD versionMs = (KESTROLA_VERSION_MAJOR << 16) | KESTROLA_VERSION_MINOR;
    const DWORD versionLs = KESTROLA_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, versionMs);
    EXPECT_EQ(fixed->dwFileVersionLS, versionLs);
    EXPECT_EQ(fixed->dwProductVersionMS, versionMs);
    EXPECT_EQ(fixed->dwProductVersionLS, versionLs);

    auto text = [&](const wchar_t* name) -> std::wstring {
        // Reads only the one string table named by this key; a string stored under any other key
        // comes back as "(missing)".
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* value = nullptr;
        UINT chars = 0;
        if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars)) return L"(missing)";
        return value;
    };
    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"CompanyName", L"Vornik"},
        {L"FileDescription", L"Vornik.Kestrola keyboard layout indicator"},
        {L"FileVersion", L"" KESTROLA_VERSION_TEXT},
        {L"InternalName", L"Vornik.Kestrola"},
        {L"OriginalFilename", L"Vornik.Kestrola.exe"},
        {L"ProductName", L"Vornik.Kestrola"},
        {L"ProductVersion", L"" KESTROLA_VERSION_TEXT},
    };
    // The adjacent L"" makes each concatenated version literal wide, so it compares with the
    // queried strings.
    for (const auto& [name, value] : strings) EXPECT_EQ(text(name), value) << name;
    // The licence's own copyright line.
    EXPECT_EQ(text(L"LegalCopyright").rfind(L"Copyright ", 0), 0u) << "LegalCopyright";
    EXPECT_NE(text(L"LegalCopyright").find(L"Vornik.Kestrola"), std::wstring::npos) << "LegalCopyright";
}

#pragma pack(push, 2)
// The 2-byte packing matches the group icon directory's on-disk layout, which has 14-byte entries
// and a 6-byte header. Natural alignment would pad the entry, and the exact size check below would
// fail: it expects 6 + 8 × 14 = 118 bytes.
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

// PNG stores its header fields big-endian. Callers check the image is longer than 24 bytes before
// reading offsets 16 and 20.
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
        // After the 8-byte signature comes the IHDR chunk, whose 4-byte length and 4-byte type put
        // the width at offset 16 and the height at 20. Byte 24 is the bit depth and byte 25 the
        // colour type.
        ASSERT_EQ(image.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << "image " << i << " is not PNG";
        const uint32_t width = BigEndian32(image, 16), height = BigEndian32(image, 20);
        EXPECT_EQ(width, height);
        EXPECT_EQ(image[25], 6) << "colour type RGBA";
        sizes.insert(width);
    }
    // A repeated size would shrink the set and fail this comparison.
    EXPECT_EQ(sizes, (std::set<uint32_t>{16, 20, 24, 32, 40, 48, 64, 256}));
}

}  // namespace
