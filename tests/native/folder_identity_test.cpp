/*
 * Tests how a folder is matched against the known folders, whether the program's folder may be
 * removed, and which file identity is read for a folder. MatchKnownFolder compares identities
 * where both sides have one and falls back to the text comparer passed in where either lacks one.
 * MayRemoveProgramFolder then needs that check to have answered NotKnown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/folder_identity.h"

namespace {

// Text comparer for the tests: equal length, then equal after towlower unit by unit.
bool SameAsciiText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (towlower(a[i]) != towlower(b[i])) return false;
    return true;
}

// Both identities share the first two values and differ only in the last, so a match has to
// compare all three.
const FolderIdentity kDesktop{0x1234, 0, 77};
const FolderIdentity kTools{0x1234, 0, 78};
const std::vector<FolderFacts> kKnown = {{L"C:\\Users\\me\\Desktop", kDesktop},
                                         {L"C:\\Users\\me\\Videos", std::nullopt}};

TEST(KnownFolderMatch, IdentityDecidesWhereBothAreKnownTextOnlyWhereOneIsMissing) {
    const struct {
        const char* name;
        FolderFacts folder;
        KnownFolderCheck expected;
    } cases[] = {
        // Another spelling of the desktop: 8.3 name, verbatim prefix, a junction.
        {"short name", {L"C:\\Users\\me\\DESKTO~1", kDesktop}, KnownFolderCheck::Known},
        {"verbatim", {L"\\\\?\\C:\\Users\\me\\Desktop", kDesktop}, KnownFolderCheck::Known},
        {"same text, other folder", {L"C:\\Users\\me\\Desktop", kTools}, KnownFolderCheck::NotKnown},
        {"unreadable identity, same text", {L"c:\\users\\me\\desktop\\", std::nullopt}, KnownFolderCheck::Known},
        {"known folder without identity", {L"C:\\Users\\me\\Videos", kTools}, KnownFolderCheck::Known},
        {"elsewhere", {L"C:\\Tools\\Kestrola", kTools}, KnownFolderCheck::NotKnown},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchKnownFolder(c.folder, kKnown, SameAsciiText), c.expected) << c.name;
    // With no list of known folders at all the answer is Unknown rather than NotKnown, and
    // MayRemoveProgramFolder refuses on Unknown.
    EXPECT_EQ(MatchKnownFolder({L"C:\\Tools\\Kestrola", kTools}, std::nullopt, SameAsciiText),
              KnownFolderCheck::Unknown);
}

// Each case holds path, attributes read, reparse point and known-folder check; only the first,
// with attributes read, no reparse point and NotKnown, may go, and a bare drive such as "C:" never
// may.
TEST(KnownFolderMatch, OnlyAPlainFolderKnownNotToBeAKnownFolderMayGo) {
    const struct {
        const char* name;
        ProgramFolderFacts folder;
        bool mayGo;
    } cases[] = {
        {"plain folder", {L"C:\\Tools\\Kestrola", true, false, KnownFolderCheck::NotKnown}, true},
        {"known folder", {L"C:\\Tools\\Kestrola", true, false, KnownFolderCheck::Known}, false},
        {"check failed", {L"C:\\Tools\\Kestrola", true, false, KnownFolderCheck::Unknown}, false},
        {"reparse point", {L"C:\\Tools\\Kestrola", true, true, KnownFolderCheck::NotKnown}, false},
        {"attributes unreadable", {L"C:\\Tools\\Kestrola", false, false, KnownFolderCheck::NotKnown}, false},
        {"drive root", {L"C:", true, false, KnownFolderCheck::NotKnown}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(MayRemoveProgramFolder(c.folder), c.mayGo) << c.name;
}

// ReFS (and Dev Drives) may give two files the same 64-bit index; only the
// 128-bit id tells them apart, with the 64-bit volume serial beside it.
TEST(FileIdentity, TheWideIdIsUsedWhereGivenTheOlderIndexElsewhere) {
    FileIdFacts refsA;
    refsA.volumeSerial = 0x89ABCDEF;
    refsA.fileIndex = 0x0000000000001234;  // the same older index for both files
    refsA.wide = WideFileId{0x0123456789ABCDEFull, {0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0x80}};
    FileIdFacts refsB = refsA;
    // The first eight bytes of the wide id read little-endian give 0x1234 and the last eight give
    // 0x8000000000000001, so the identity is the 64-bit serial and those two halves. Byte 8 falls
    // in the second half, which makes the two identities differ although the older index is the
    // same.
    refsB.wide->id[8] = 0x02;
    EXPECT_EQ(ChooseFileIdentity(refsA), (FolderIdentity{0x0123456789ABCDEFull, 0x8000000000000001ull, 0x1234}));
    EXPECT_FALSE(ChooseFileIdentity(refsA) == ChooseFileIdentity(refsB));

    FileIdFacts fat;  // no FileIdInfo
    fat.volumeSerial = 0x89ABCDEF;
    fat.fileIndex = 0x0001000000001234;
    // Without the wide id the identity is the volume serial, 0, and the whole 64-bit index.
    EXPECT_EQ(ChooseFileIdentity(fat), (FolderIdentity{0x89ABCDEF, 0, 0x0001000000001234}));
}

}  // namespace
