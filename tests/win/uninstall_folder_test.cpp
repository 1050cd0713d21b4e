#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "settings/message_table.h"
#include "settings/ui_language_choice.h"
#include "settings/uninstall.h"
#include "support/files.h"
#include "support/folder_windows.h"
#include "support/program_copy.h"
#include "support/uninstall_run.h"

using namespace testsupport;

namespace {

constexpr DWORD kCleanupMs = 60000;
// Where COM finds the known-folder manager (CLSID_KnownFolderManager).
constexpr wchar_t kManagerServerKey[] =
    L"Software\\Classes\\CLSID\\{4df0c730-df9d-4ae3-9153-aa6b82e9795a}\\InprocServer32";

// The known-folder manager's server made unloadable for the program's process,
// and put back afterwards.
class KnownFolderManagerUnavailable {
public:
    KnownFolderManagerUnavailable() {
        wchar_t server[MAX_PATH] = {};
        DWORD size = sizeof(server);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, kManagerServerKey, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                         &type_, server, &size) != ERROR_SUCCESS)
            return;
        original_ = server;
        ok_ = Set(L"kestrola-missing-server.dll", REG_SZ);
    }
    ~KnownFolderManagerUnavailable() {
        if (ok_) Set(original_, type_);
    }
    bool ok() const { return ok_; }

private:
    bool Set(const std::wstring& value, DWORD type) {
        return RegSetKeyValueW(HKEY_LOCAL_MACHINE, kManagerServerKey, nullptr, type, value.c_str(),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    std::wstring original_;
    DWORD type_ = REG_SZ;
    bool ok_ = false;
};

// When it cannot be told whether the program's folder is a known folder, the
// folder stays (empty as it is); the file still goes.
TEST_F(UninstallTest, AFolderNotKnownNotToBeAKnownFolderStays) {
    ProgramCopy copy(TempFolder() + L"\\kestrola-unknown-folder\\Program");
    ASSERT_TRUE(copy.ok());
    KnownFolderManagerUnavailable unavailable;
    ASSERT_TRUE(unavailable.ok());

    ExpectUninstalled(copy, /*folderStays=*/true);
}

// A folder whose name Wine's interpreter would expand a second time
// ("a%ERRORLEVEL%b" becomes "a0b", where a sibling copy stands): there the
// automatic clean-up is refused before anything is promised; an interpreter
// that leaves expanded values alone (Windows') deletes this copy. The sibling
// stays either way.
TEST_F(UninstallTest, APathTheInterpreterWouldExpandAgainNeverReachesASibling) {
    ScratchFolder root(TempFolder() + L"\\kestrola-expand");
    ASSERT_TRUE(root.ok());
    ProgramCopy sibling(root / L"a0b");
    ProgramCopy copy(root / L"a%ERRORLEVEL%b");
    ASSERT_TRUE(sibling.ok());
    ASSERT_TRUE(copy.ok());

    ChildProcess uninstall;
    const UninstallOutcome outcome = UninstallAnsweringYes(copy.exe(), uninstall);
    ASSERT_TRUE(outcome.finalBox.has_value());
    if (outcome.finalBox->text == LookUpMessage(UninstallByHand, UiLanguageEnglish)) {
        EXPECT_EQ(outcome.exitCode, std::optional<DWORD>(kUninstallByHandExitCode));
        EXPECT_TRUE(CloseFolderWindows(L"a%ERRORLEVEL%b"));
        EXPECT_TRUE(ChildProcessIds(uninstall.id(), L"cmd.exe").empty());
        EXPECT_TRUE(FileExists(copy.exe()));
    } else {
        EXPECT_EQ(outcome.finalBox->text, LookUpMessage(UninstallDone, UiLanguageEnglish));
        ASSERT_TRUE(WaitForChildProcessesToEnd(uninstall.id(), L"cmd.exe", kCleanupMs));
        EXPECT_FALSE(FileExists(copy.exe()));
    }
    EXPECT_TRUE(FileExists(sibling.exe())) << "the clean-up reached the sibling";
}

}  // namespace
