// The test desktop itself: the fake shell's windows and commands, and the UI
// Automation double behaving as Windows does for the calls the program makes.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "support/fake_shell.h"
#include "tools/uia_double/uia_text_interfaces.h"

namespace {

using fakeshell::Call;
using Microsoft::WRL::ComPtr;

// The results the double gives in these tests for an element or window handle of a taskbar that a
// restart replaced (kElementNotAvailable) and for a call that outlasts the client's time-out
// (kTimeout); both are compared by exact value.
constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
constexpr HRESULT kTimeout = static_cast<HRESULT>(0x80131505);
// The six properties that every request built by MakeRequest adds. A cached getter for any
// property not in this list, such as help text, fails with E_INVALIDARG.
constexpr PROPERTYID kCachedByProgram[] = {UIA_ClassNamePropertyId, UIA_AutomationIdPropertyId,
                                           UIA_BoundingRectanglePropertyId, UIA_NamePropertyId,
                                           UIA_IsOffscreenPropertyId, UIA_ControlTypePropertyId};
// Attribute ids passed to GetAttributeValue on a document range. TextAttributesOfTheDocumentRange
// expects the font name as VT_BSTR, the size as VT_R8, and the weight and colour as VT_I4.
constexpr TEXTATTRIBUTEID kFontName = 40005;
constexpr TEXTATTRIBUTEID kFontSize = 40006;
constexpr TEXTATTRIBUTEID kFontWeight = 40007;
constexpr TEXTATTRIBUTEID kForegroundColor = 40008;

// Copies by SysStringLen rather than up to the first null, so an empty BSTR stays empty, then
// frees the BSTR whether or not it was null. A null BSTR also yields an empty string, so tests
// that must tell null from empty check the raw BSTR instead.
std::wstring Take(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

// ReleaseAndGetAddressOf drops any object `out` already holds before creation. Without it, a
// reused ComPtr would leak an object of the double and TearDown's live-object check would fail.
HRESULT CreateAutomation(const CLSID& clsid, ComPtr<IUIAutomation>& out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUIAutomation),
                            reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
}

// Takes the VARIANT by value and clears it once the condition exists, so a BSTR made by Bstr is
// freed here and the caller must not clear it again. A failed creation is recorded as a test
// failure, and a null condition is returned.
ComPtr<IUIAutomationCondition> PropertyIs(IUIAutomation* automation, PROPERTYID id, VARIANT value) {
    ComPtr<IUIAutomationCondition> condition;
    EXPECT_EQ(automation->CreatePropertyCondition(id, value, &condition), S_OK);
    VariantClear(&value);
    return condition;
}

// Only vt and lVal are set, which is all a VT_I4 VARIANT needs; the result needs no VariantClear,
// though PropertyIs clears it harmlessly.
VARIANT I4(LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// The caller owns the allocated BSTR until it is passed to PropertyIs or to VariantClear, either
// of which frees it.
VARIANT Bstr(const wchar_t* text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

// The automation client as the program opens it: both cache requests and
// both conditions.
struct Client {
    // Created first in Open, because MakeRequest, PropertyIs and Root all call through it.
    ComPtr<IUIAutomation> automation;
    // Built with children and the raw-view filter, for searches under the primary taskbar that
    // also read each element's cached children.
    ComPtr<IUIAutomationCacheRequest> primaryRequest;
    // Built for the element only, so GetCachedChildren on its results fails with E_INVALIDARG.
    ComPtr<IUIAutomationCacheRequest> secondaryRequest;
    // Matches elements that pass both the control-type condition the code calls button and the
    // automation id SystemTrayIcon.
    ComPtr<IUIAutomationCondition> trayIcon;
    // Matches elements that pass either the button condition or the automation id
    // TaskbarFrameRepeater, which is why the repeater itself appears first in
    // OrConditionFindsTaskbarItemsInDocumentOrder.
    ComPtr<IUIAutomationCondition> taskbarItem;

    // Returns false only when creating the automation object or either combined condition fails.
    // Failures inside MakeRequest and PropertyIs show up as test failures instead. The three leaf
    // conditions are local and are released on return.
    bool Open(const CLSID& clsid) {
        if (FAILED(CreateAutomation(clsid, automation))) return false;
        primaryRequest = MakeRequest(true);
        secondaryRequest = MakeRequest(false);
        auto button = PropertyIs(automation.Get(), UIA_ControlTypePropertyId, I4(50000));
        auto icon = PropertyIs(automation.Get(), UIA_AutomationIdPropertyId, Bstr(L"SystemTrayIcon"));
        auto repeater = PropertyIs(automation.Get(), UIA_AutomationIdPropertyId, Bstr(L"TaskbarFrameRepeater"));
        return SUCCEEDED(automation->CreateAndCondition(button.Get(), icon.Get(), &trayIcon)) &&
               SUCCEEDED(automation->CreateOrCondition(button.Get(), repeater.Get(), &taskbarItem));
    }

    // With children, the scope widens to the element and its children, and the filter becomes the
    // raw view. An element that only the raw view shows is then cached too: two children instead
    // of one in TreeFilterDecidesWhichChildrenAreCached. Without children, scope and filter keep
    // their defaults.
    ComPtr<IUIAutomationCacheRequest> MakeRequest(bool withChildren) {
        ComPtr<IUIAutomationCacheRequest> request;
        EXPECT_EQ(automation->CreateCacheRequest(&request), S_OK);
        for (PROPERTYID id : kCachedByProgram) request->AddProperty(id);
        if (withChildren) {
            request->put_TreeScope(static_cast<TreeScope>(TreeScope_Element | TreeScope_Children));
            ComPtr<IUIAutomationCondition> raw;
            EXPECT_EQ(automation->get_RawViewCondition(&raw), S_OK);
            request->put_TreeFilter(raw.Get());
        }
        return request;
    }

    // Each call counts one ElementFromHandle against that window in the double. On failure the
    // mismatch is recorded and a null element is returned.
    ComPtr<IUIAutomationElement> Root(HWND hwnd) {
        ComPtr<IUIAutomationElement> root;
        EXPECT_EQ(automation->ElementFromHandle(hwnd, &root), S_OK);
        return root;
    }
};

// A null array or a failed get_Length gives an empty vector, which covers GetCachedChildren
// succeeding without an array. Elements whose GetElement fails are skipped, so the result can be
// shorter than the length.
std::vector<ComPtr<IUIAutomationElement>> Elements(IUIAutomationElementArray* array) {
    std::vector<ComPtr<IUIAutomationElement>> out;
    int length = 0;
    if (!array || FAILED(array->get_Length(&length))) return out;
    for (int i = 0; i < length; ++i) {
        ComPtr<IUIAutomationElement> element;
        if (SUCCEEDED(array->GetElement(i, &element))) out.push_back(element);
    }
    return out;
}

// "<failed>" keeps a failed read apart from an empty name. The cached value is the one read when
// the cache was built.
std::wstring CachedName(IUIAutomationElement* element) {
    BSTR name = nullptr;
    return SUCCEEDED(element->get_CachedName(&name)) ? Take(name) : L"<failed>";
}

// Asks the double at the time of the call, so it follows SetName and fails once the element's
// window is gone.
std::wstring CurrentName(IUIAutomationElement* element) {
    BSTR name = nullptr;
    return SUCCEEDED(element->get_CurrentName(&name)) ? Take(name) : L"<failed>";
}

// The double registered, its counters at zero, COM joined as the program's
// reader does, and the standard desktop shown. Every test ends with no object
// of the double left alive in this process.
class UiaDouble : public ::testing::Test {
protected:
    // The registration and control must be usable before COM is joined and the shell started. The
    // handles are read after Start. ResetCounts comes last, so each test counts only its own
    // calls.
    void SetUp() override {
        ASSERT_TRUE(registration_.ok());
        ASSERT_TRUE(control_.ok());
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ASSERT_TRUE(shell_.Start(fakeshell::StandardScenario())) << shell_.LastError();
        primary_ = shell_.Taskbar(L"primary");
        secondary_ = shell_.Taskbar(L"secondary");
        control_.ResetCounts();
    }

    // The test body's local pointers are already gone by now. Resetting client_ releases the
    // fixture's own objects, so only real leaks remain for the count. CoUninitialize comes last,
    // after every release.
    void TearDown() override {
        client_ = Client{};
        EXPECT_EQ(control_.LiveObjects(), 0) << "objects of the double leaked";
        CoUninitialize();
    }

    // Searches all descendants of the primary taskbar with the tray-icon condition and the request
    // that caches children. In the standard scenario the three icons come back in document order:
    // Volume, Input indicator ENG, Clock 12:00.
    std::vector<ComPtr<IUIAutomationElement>> TrayIcons() {
        ComPtr<IUIAutomationElementArray> found;
        EXPECT_EQ(client_.Root(primary_)->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(),
                                                            client_.primaryRequest.Get(), &found),
                  S_OK);
        return Elements(found.Get());
    }

    // Each step runs only if the previous one produced an object. An element without text gets
    // S_OK and a null pattern, so this returns a null range rather than stopping the test.
    ComPtr<IUIAutomationTextRange> DocumentRange(IUIAutomationElement* element) {
        ComPtr<IUnknown> object;
        ComPtr<IUIAutomationTextPattern> pattern;
        ComPtr<IUIAutomationTextRange> range;
        EXPECT_EQ(element->GetCurrentPattern(UIA_TextPatternId, &object), S_OK);
        if (object) {
            EXPECT_EQ(object.As(&pattern), S_OK);
        }
        if (pattern) {
            EXPECT_EQ(pattern->get_DocumentRange(&range), S_OK);
        }
        return range;
    }

    // Checked in SetUp before anything else: a failed registration or control channel ends the
    // test there.
    fakeshell::DoubleRegistration registration_;
    fakeshell::DoubleControl control_;
    fakeshell::FakeShell shell_;
    // Handles of the taskbars named primary and secondary in the standard scenario.
    // ShellRestartInvalidatesOldWindowsAndElements reassigns primary_ after a restart so TrayIcons
    // searches the new window.
    HWND primary_ = nullptr;
    HWND secondary_ = nullptr;
    // Left unopened by SetUp. Each test opens it with the class it needs, CUIAutomation or
    // CUIAutomation8.
    Client client_;
};

// WS_EX_NOACTIVATE and WS_EX_TOOLWINDOW keep the taskbars out of the foreground, checked last with
// GetForegroundWindow. FindWindowW by class finds each taskbar, and the primary one sits at top
// 1032, right 1920.
TEST(FakeShellWindows, StartShowsTaskbarsThatNeverActivate) {
    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    HWND primary = shell.Taskbar(L"primary");
    HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), primary);
    EXPECT_EQ(FindWindowW(L"Shell_SecondaryTrayWnd", nullptr), secondary);
    RECT rect{};
    GetWindowRect(primary, &rect);
    EXPECT_EQ(rect.top, 1032);
    EXPECT_EQ(rect.right, 1920);
    const LONG_PTR exStyle = GetWindowLongPtrW(primary, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(IsWindowVisible(primary));
    EXPECT_NE(GetForegroundWindow(), primary);
}

TEST(FakeShellWindows, BadScenariosAndCommandsAreRejectedWithTheReason) {
    fakeshell::FakeShell shell;
    EXPECT_FALSE(shell.Start(L"taskbar a primary rect=0,0,10,10\n  element type=nonsense\n"));
    EXPECT_NE(shell.LastError().find(L"line 2"), std::wstring::npos) << shell.LastError();
    EXPECT_FALSE(shell.running());

    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    EXPECT_FALSE(shell.SetName(L"no-such-ref", L"X"));
    EXPECT_FALSE(shell.Send(L"move primary 1,2,3"));
    EXPECT_FALSE(shell.AddTaskbar(L"taskbar primary secondary rect=0,0,10,10"));  // name in use
    EXPECT_TRUE(shell.Send(L"ping"));
}

// The added taskbar takes the secondary class. After RemoveTaskbar its old handle is no longer a
// window and the name maps to null. Restart, and TaskbarsDown then TaskbarsUp, each replace the
// windows, so handles read earlier must not be reused.
TEST(FakeShellWindows, TaskbarsComeGoAndMove) {
    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    ASSERT_TRUE(shell.AddTaskbar(L"taskbar third secondary rect=0,100,48,900\n"
                                 L"  element class=SystemTray.NormalButton type=button rect=0,800,48,848\n"))
        << shell.LastError();
    HWND third = shell.Taskbar(L"third");
    ASSERT_NE(third, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(third, className, 64);
    EXPECT_STREQ(className, L"Shell_SecondaryTrayWnd");

    ASSERT_TRUE(shell.MoveTaskbar(L"third", RECT{100, 200, 148, 1000})) << shell.LastError();
    RECT rect{};
    GetWindowRect(third, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.bottom, 1000);

    ASSERT_TRUE(shell.ShowTaskbar(L"third", false));
    EXPECT_FALSE(IsWindowVisible(third));
    ASSERT_TRUE(shell.RemoveTaskbar(L"third"));
    EXPECT_FALSE(IsWindow(third));
    EXPECT_EQ(shell.Taskbar(L"third"), nullptr);

    HWND primary = shell.Taskbar(L"primary");
    ASSERT_TRUE(shell.Restart());
    EXPECT_FALSE(IsWindow(primary));
    EXPECT_NE(shell.Taskbar(L"primary"), primary);
    EXPECT_TRUE(IsWindow(shell.Taskbar(L"primary")));

    HWND secondary = shell.Taskbar(L"secondary");
    ASSERT_TRUE(shell.TaskbarsDown());
    EXPECT_EQ(shell.Taskbar(L"secondary"), nullptr);
    EXPECT_EQ(FindWindowW(L"Shell_SecondaryTrayWnd", nullptr), nullptr);
    ASSERT_TRUE(shell.TaskbarsUp());
    EXPECT_NE(shell.Taskbar(L"secondary"), secondary);
    EXPECT_EQ(FindWindowW(L"Shell_SecondaryTrayWnd", nullptr), shell.Taskbar(L"secondary"));
}

// A test process that dies without stopping its fake shell takes it along.
TEST(FakeShellWindows, EndsWithItsParentProcess) {
    // The first process is created suspended and never resumed. It serves only as a parent whose
    // id is passed with --parent and which can then be killed.
    const std::wstring exe = fakeshell::PathBesideExe(L"fake_shell.exe");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION parent{};
    std::wstring idle = L"\"" + exe + L"\"";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), idle.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               nullptr, &startup, &parent));
    CloseHandle(parent.hThread);

    wchar_t scenario[MAX_PATH];
    GetTempPathW(MAX_PATH, scenario);
    wcscat_s(scenario, L"fake_shell_orphan.txt");
    HANDLE file = CreateFileW(scenario, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char text[] = "taskbar lone primary rect=0,0,100,40\n";
    DWORD written = 0;
    // sizeof(text) - 1 leaves the string's terminating null out of the file.
    WriteFile(file, text, sizeof(text) - 1, &written, nullptr);
    CloseHandle(file);

    std::wstring command = L"\"" + exe + L"\" --scenario \"" + scenario + L"\" --parent " +
                           std::to_wstring(parent.dwProcessId);
    PROCESS_INFORMATION shell{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &shell));
    CloseHandle(shell.hThread);
    fakeshell::shared::Mapping mapping;
    ASSERT_TRUE(mapping.Open());
    const ULONGLONG deadline = GetTickCount64() + fakeshell::kDefaultTimeoutMs;
    // Waits until the shared mapping shows the new shell's pid, for up to kDefaultTimeoutMs. The
    // loop also stops early if the shell exits, and the 10 ms wait on its handle doubles as the
    // pause between checks.
    while (mapping.get()->shellPid != shell.dwProcessId && GetTickCount64() < deadline &&
           WaitForSingleObject(shell.hProcess, 10) == WAIT_TIMEOUT) {
    }
    EXPECT_EQ(mapping.get()->shellPid, shell.dwProcessId);

    TerminateProcess(parent.hProcess, 0);
    const DWORD ended = WaitForSingleObject(shell.hProcess, fakeshell::kDefaultTimeoutMs);
    EXPECT_EQ(ended, WAIT_OBJECT_0);
    // If the shell outlived its parent, it is ended here so the test leaves no process behind; the
    // next wait then reaps it before the handles are closed.
    if (ended != WAIT_OBJECT_0) TerminateProcess(shell.hProcess, 1);
    WaitForSingleObject(shell.hProcess, fakeshell::kDefaultTimeoutMs);
    CloseHandle(shell.hProcess);
    CloseHandle(parent.hProcess);
    DeleteFileW(scenario);
}

TEST(FakeShellWindows, StopEndsTheProcessAndForgetsItsTaskbars) {
    fakeshell::FakeShell shell;
    ASSERT_TRUE(shell.Start(fakeshell::StandardScenario())) << shell.LastError();
    HANDLE process = nullptr;
    // A handle of its own with SYNCHRONIZE, so the process can still be waited on after Stop,
    // whatever Stop does with the shell's handle. The zero-time wait below passes only if Stop has
    // already ended the process.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), shell.process(), GetCurrentProcess(), &process, SYNCHRONIZE,
                                FALSE, 0));
    HWND primary = shell.Taskbar(L"primary");
    shell.Stop();
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_EQ(shell.Taskbar(L"primary"), nullptr);
    // Wine's own desktop process keeps a hidden, empty Shell_TrayWnd; the
    // fake shell's are gone.
    EXPECT_FALSE(IsWindow(primary));
}

// Windows: only CUIAutomation8 objects answer IUIAutomation2.
TEST_F(UiaDouble, OnlyCUIAutomation8AnswersIUIAutomation2WithTheDefaultTimeouts) {
    // A plain CUIAutomation object refuses IUIAutomation2 with E_NOINTERFACE. The CUIAutomation8
    // object reports 2000 ms for connections and 20000 ms for transactions, and the double counts
    // both creations.
    ComPtr<IUIAutomation> plain;
    ASSERT_EQ(CreateAutomation(__uuidof(CUIAutomation), plain), S_OK);
    ComPtr<IUIAutomation2> none;
    EXPECT_EQ(plain.As(&none), E_NOINTERFACE);

    ComPtr<IUIAutomation> v8;
    ASSERT_EQ(CreateAutomation(__uuidof(CUIAutomation8), v8), S_OK);
    ComPtr<IUIAutomation2> second;
    ASSERT_EQ(v8.As(&second), S_OK);
    DWORD connection = 0, transaction = 0;
    EXPECT_EQ(second->get_ConnectionTimeout(&connection), S_OK);
    EXPECT_EQ(second->get_TransactionTimeout(&transaction), S_OK);
    EXPECT_EQ(connection, 2000u);
    EXPECT_EQ(transaction, 20000u);
    EXPECT_EQ(control_.Count(Call::CreateAutomation, nullptr), 2);
}

TEST_F(UiaDouble, CreationCanBeMadeToFail) {
    // The failure applies to both classes and leaves the out pointer null; FailCreation(S_OK)
    // switches it off again.
    ASSERT_TRUE(control_.FailCreation(REGDB_E_CLASSNOTREG));
    for (const CLSID& clsid : {__uuidof(CUIAutomation), __uuidof(CUIAutomation8)}) {
        ComPtr<IUIAutomation> automation;
        EXPECT_EQ(CreateAutomation(clsid, automation), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(automation, nullptr);
    }
    ASSERT_TRUE(control_.FailCreation(S_OK));
    ComPtr<IUIAutomation> automation;
    EXPECT_EQ(CreateAutomation(__uuidof(CUIAutomation), automation), S_OK);
}

// Failures of single calls, for the program's paths that give up half way.
TEST_F(UiaDouble, ChosenCallsFailAfterTheGivenNumberOfSuccesses) {
    // With these arguments, the first condition is created, the second fails with E_OUTOFMEMORY
    // and the third is created again. All three calls are counted, and a condition exists exactly
    // when its call succeeded.
    ASSERT_TRUE(control_.FailCalls(Call::CreateCondition, E_OUTOFMEMORY, 1, 1));
    ComPtr<IUIAutomation> automation;
    ASSERT_EQ(CreateAutomation(__uuidof(CUIAutomation), automation), S_OK);
    std::vector<HRESULT> results;
    for (int i = 0; i < 3; ++i) {
        ComPtr<IUIAutomationCondition> condition;
        results.push_back(automation->CreateTrueCondition(&condition));
        EXPECT_EQ(condition != nullptr, SUCCEEDED(results.back()));
    }
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, E_OUTOFMEMORY, S_OK}));
    EXPECT_EQ(control_.Count(Call::CreateCondition, nullptr), 3);

    // With no counts given, every cached property read fails until FailCalls is called again with
    // S_OK; the cache itself still holds the value, as the second read shows.
    ASSERT_TRUE(control_.FailCalls(Call::CachedProperty, E_FAIL));
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(CachedName(icons[0].Get()), L"<failed>");
    ASSERT_TRUE(control_.FailCalls(Call::CachedProperty, S_OK));
    EXPECT_EQ(CachedName(icons[0].Get()), L"Volume");
}

TEST_F(UiaDouble, AndConditionFindsTrayIconsInDocumentOrderWithTheirCachedChildren) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 3u);
    // The names come back in the shell's document order. The indicator's cached rectangle has left
    // 1728 and bottom 1080, and its single cached child is the text block with automation id
    // InnerTextBlock.
    EXPECT_EQ(CachedName(icons[0].Get()), L"Volume");
    EXPECT_EQ(CachedName(icons[1].Get()), L"Input indicator ENG");
    EXPECT_EQ(CachedName(icons[2].Get()), L"Clock 12:00");

    BSTR className = nullptr;
    ASSERT_EQ(icons[1]->get_CachedClassName(&className), S_OK);
    EXPECT_EQ(Take(className), L"SystemTray.NormalButton");
    RECT rect{};
    ASSERT_EQ(icons[1]->get_CachedBoundingRectangle(&rect), S_OK);
    EXPECT_EQ(rect.left, 1728);
    EXPECT_EQ(rect.bottom, 1080);

    ComPtr<IUIAutomationElementArray> children;
    ASSERT_EQ(icons[1]->GetCachedChildren(&children), S_OK);
    const auto texts = Elements(children.Get());
    ASSERT_EQ(texts.size(), 1u);
    BSTR id = nullptr;
    ASSERT_EQ(texts[0]->get_CachedAutomationId(&id), S_OK);
    EXPECT_EQ(Take(id), L"InnerTextBlock");
    EXPECT_EQ(CachedName(texts[0].Get()), L"ENG");
    // Children were cached one level deep only.
    ComPtr<IUIAutomationElementArray> grandchildren;
    EXPECT_TRUE(FAILED(texts[0]->GetCachedChildren(&grandchildren)));
}

TEST_F(UiaDouble, OrConditionFindsTaskbarItemsInDocumentOrder) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElementArray> found;
    // Expected order: the repeater with its empty name, the two application items, then the two
    // tray icons that match through the button condition.
    ASSERT_EQ(client_.Root(secondary_)->FindAllBuildCache(TreeScope_Descendants, client_.taskbarItem.Get(),
                                                         client_.secondaryRequest.Get(), &found),
              S_OK);
    std::vector<std::wstring> seen;
    for (const auto& element : Elements(found.Get())) {
        BSTR id = nullptr;
        element->get_CachedAutomationId(&id);
        seen.push_back(Take(id) + L"/" + CachedName(element.Get()));
    }
    const std::vector<std::wstring> expected = {L"TaskbarFrameRepeater/", L"Appid.Editor/Editor",
                                                L"Appid.Browser/Browser", L"SystemTrayIcon/Show hidden icons",
                                                L"SystemTrayIcon/Clock 12:00"};
    EXPECT_EQ(seen, expected);
}

TEST_F(UiaDouble, CachesHoldExactlyWhatWasRequested) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElement> first;
    // FindFirstBuildCache with the element-only request: only the listed properties are readable,
    // and children were not requested.
    ASSERT_EQ(client_.Root(secondary_)->FindFirstBuildCache(TreeScope_Descendants, client_.taskbarItem.Get(),
                                                           client_.secondaryRequest.Get(), &first),
              S_OK);
    ASSERT_NE(first, nullptr);
    BSTR help = nullptr;
    EXPECT_EQ(first->get_CachedHelpText(&help), E_INVALIDARG);  // not in the request
    ComPtr<IUIAutomationElementArray> children;
    EXPECT_EQ(first->GetCachedChildren(&children), E_INVALIDARG);  // scope was the element only

    // Without a cache request nothing but the runtime id is cached.
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    BSTR name = nullptr;
    EXPECT_EQ(root->get_CachedName(&name), E_INVALIDARG);

    // A cached value stays as read; the current value follows the shell.
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 3u);
    ASSERT_TRUE(shell_.SetName(L"indicator", L"Input indicator DEU"));
    EXPECT_EQ(CachedName(icons[1].Get()), L"Input indicator ENG");
    EXPECT_EQ(CurrentName(icons[1].Get()), L"Input indicator DEU");
}

TEST_F(UiaDouble, TreeFilterDecidesWhichChildrenAreCached) {
    // Adds, under the indicator, an element that the code marks control=0 content=0 and that only
    // the raw view shows.
    ASSERT_TRUE(shell_.AddElement(L"indicator", L"class=Shape type=image control=0 content=0 ref=raw-only"));
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    // Built without children and widened by hand, so the scope matches primaryRequest while the
    // filter stays at the default one returned by get_TreeFilter.
    ComPtr<IUIAutomationCacheRequest> controlView = client_.MakeRequest(false);
    controlView->put_TreeScope(static_cast<TreeScope>(TreeScope_Element | TreeScope_Children));
    ComPtr<IUIAutomationCondition> controlFilter;
    ASSERT_EQ(controlView->get_TreeFilter(&controlFilter), S_OK);  // the default filter

    struct Case {
        IUIAutomationCacheRequest* request;
        size_t children;
    };
    for (const Case& c : {Case{client_.primaryRequest.Get(), 2u}, Case{controlView.Get(), 1u}}) {
        ComPtr<IUIAutomationElementArray> found;
        ASSERT_EQ(client_.Root(primary_)->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(),
                                                           c.request, &found),
                  S_OK);
        const auto icons = Elements(found.Get());
        ASSERT_EQ(icons.size(), 3u);
        ComPtr<IUIAutomationElementArray> children;
        ASSERT_EQ(icons[1]->GetCachedChildren(&children), S_OK);
        EXPECT_EQ(Elements(children.Get()).size(), c.children);
    }
}

TEST_F(UiaDouble, CachedChildrenRequestedButAbsentReadAsNoArray) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    // The indicator keeps matching the search but has no children left. The request asked for
    // children, so the read succeeds yet gives a null array.
    ASSERT_TRUE(shell_.RemoveElement(L"indicator-text"));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 3u);
    ComPtr<IUIAutomationElementArray> children;
    EXPECT_EQ(icons[1]->GetCachedChildren(&children), S_OK);
    EXPECT_EQ(children, nullptr);
}

TEST_F(UiaDouble, PropertyConditionsCheckTheValueType) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationCondition> condition;
    VARIANT text = Bstr(L"50000");
    // A control-type condition accepts only VT_I4: a BSTR holding the same digits and a VT_INT
    // value are both rejected, and the out pointer stays null.
    EXPECT_EQ(client_.automation->CreatePropertyCondition(UIA_ControlTypePropertyId, text, &condition),
              E_INVALIDARG);
    VariantClear(&text);
    VARIANT wrongInt;
    wrongInt.vt = VT_INT;
    wrongInt.intVal = 50000;
    EXPECT_EQ(client_.automation->CreatePropertyCondition(UIA_ControlTypePropertyId, wrongInt, &condition),
              E_INVALIDARG);
    EXPECT_EQ(condition, nullptr);
}

TEST_F(UiaDouble, TextAttributesOfTheDocumentRange) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElementArray> children;
    ASSERT_EQ(TrayIcons()[1]->GetCachedChildren(&children), S_OK);
    // at(0) throws if the indicator has no cached child, instead of reading past the end.
    ComPtr<IUIAutomationElement> text = Elements(children.Get()).at(0);
    ComPtr<IUIAutomationTextRange> range = DocumentRange(text.Get());
    ASSERT_NE(range, nullptr);

    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(range->GetAttributeValue(kFontName, &value), S_OK);
    // Only the BSTR result needs VariantClear. The VT_R8 and VT_I4 values that follow overwrite
    // `value` without freeing anything.
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_STREQ(value.bstrVal, L"Segoe UI");
    VariantClear(&value);
    ASSERT_EQ(range->GetAttributeValue(kFontSize, &value), S_OK);
    ASSERT_EQ(value.vt, VT_R8);
    EXPECT_EQ(value.dblVal, 9.0);
    ASSERT_EQ(range->GetAttributeValue(kFontWeight, &value), S_OK);
    ASSERT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 400);
    ASSERT_EQ(range->GetAttributeValue(kForegroundColor, &value), S_OK);
    ASSERT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 0xFFFFFF);

    BSTR all = nullptr;
    // A length of -1 returns the whole text; 2 returns its first two characters, "EN" of "ENG".
    ASSERT_EQ(range->GetText(-1, &all), S_OK);
    EXPECT_EQ(Take(all), L"ENG");
    BSTR two = nullptr;
    ASSERT_EQ(range->GetText(2, &two), S_OK);
    EXPECT_EQ(Take(two), L"EN");

    // The range reads live: mixed and unsupported values come as the
    // reserved objects.
    ASSERT_TRUE(shell_.SetAttributes(L"indicator-text", L"font=mixed size=unsupported color=mixed"));
    // After the change, the font name and colour come back as the mixed-value object; the size,
    // and an attribute the double never serves, come back as the not-supported object.
    // VariantClear releases each of these objects.
    for (TEXTATTRIBUTEID id : {kFontName, kForegroundColor}) {
        ASSERT_EQ(range->GetAttributeValue(id, &value), S_OK);
        EXPECT_TRUE(fakeshell::IsMixedAttributeValue(value)) << id;
        VariantClear(&value);
    }
    for (TEXTATTRIBUTEID id : {kFontSize, 40001 /* background colour, never served */}) {
        ASSERT_EQ(range->GetAttributeValue(id, &value), S_OK);
        EXPECT_TRUE(fakeshell::IsNotSupportedAttributeValue(value)) << id;
        VariantClear(&value);
    }
}

TEST_F(UiaDouble, ElementsWithoutTextGiveNoTextPattern) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUnknown> pattern;
    EXPECT_EQ(TrayIcons()[1]->GetCurrentPattern(UIA_TextPatternId, &pattern), S_OK);
    EXPECT_EQ(pattern, nullptr);
}

TEST_F(UiaDouble, NullAndEmptyNamesStayApart) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ASSERT_TRUE(shell_.SetNullName(L"indicator"));
    ASSERT_TRUE(shell_.SetName(L"clock", L""));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 3u);
    // Setting name to 1 before each call means a getter that left it untouched would fail the null
    // check. A null name reads as S_OK with a null BSTR, both cached and current, while an empty
    // name reads as a non-null BSTR of length zero.
    BSTR name = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(icons[1]->get_CachedName(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    name = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(icons[1]->get_CurrentName(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    ASSERT_EQ(icons[2]->get_CachedName(&name), S_OK);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(SysStringLen(name), 0u);
    SysFreeString(name);
}

TEST_F(UiaDouble, CountsCallsPerTaskbar) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElementArray> children;
    ASSERT_EQ(TrayIcons()[1]->GetCachedChildren(&children), S_OK);
    // DocumentRange adds one GetCurrentPattern and one GetDocumentRange, and GetAttributeValue
    // adds one more, all against the primary taskbar that owns the element.
    ComPtr<IUIAutomationTextRange> range = DocumentRange(Elements(children.Get()).at(0).Get());
    ASSERT_NE(range, nullptr);
    VARIANT value;
    VariantInit(&value);
    range->GetAttributeValue(kFontName, &value);
    VariantClear(&value);
    // Counts one ElementFromHandle against the secondary taskbar, with no search, which is why its
    // FindAllBuildCache count is zero.
    client_.Root(secondary_);

    EXPECT_EQ(control_.Count(Call::ElementFromHandle, primary_), 1);
    EXPECT_EQ(control_.Count(Call::FindAllBuildCache, primary_), 1);
    EXPECT_EQ(control_.Count(Call::GetCurrentPattern, primary_), 1);
    EXPECT_EQ(control_.Count(Call::GetDocumentRange, primary_), 1);
    EXPECT_EQ(control_.Count(Call::GetAttributeValue, primary_), 1);
    EXPECT_EQ(control_.Count(Call::ElementFromHandle, secondary_), 1);
    EXPECT_EQ(control_.Count(Call::FindAllBuildCache, secondary_), 0);
    EXPECT_EQ(control_.TotalCount(Call::ElementFromHandle), 2);
    control_.ResetCounts();
    EXPECT_EQ(control_.TotalCount(Call::ElementFromHandle), 0);
}

TEST_F(UiaDouble, SlowTaskbarFailsAfterTheTransactionTimeout) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation8)));
    ComPtr<IUIAutomation2> second;
    ASSERT_EQ(client_.automation.As(&second), S_OK);
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    // Only searches on the primary taskbar are delayed, by 400 ms. A 150 ms transaction time-out
    // fails with kTimeout after about 150 ms, while 1000 ms lets the search finish after about 400
    // ms. The bounds allow for coarse ticks.
    ASSERT_TRUE(shell_.SetSlow(L"primary", 400, fakeshell::kOpSearch));

    struct Case {
        DWORD timeoutMs;
        HRESULT expected;
        ULONGLONG minMs, maxMs;
    };
        // Tick counts under Wine advance in steps of about 16 ms.
    for (const Case& c : {Case{150, kTimeout, 120, 380}, Case{1000, S_OK, 370, 980}}) {
        ASSERT_EQ(second->put_TransactionTimeout(c.timeoutMs), S_OK);
        ComPtr<IUIAutomationElementArray> found;
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(root->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(),
                                          client_.primaryRequest.Get(), &found),
                  c.expected);
        const ULONGLONG took = GetTickCount64() - start;
        EXPECT_GE(took, c.minMs) << c.timeoutMs;
        EXPECT_LE(took, c.maxMs) << c.timeoutMs;
        EXPECT_EQ(found != nullptr, c.expected == S_OK);
    }
    // Other operations and other taskbars stay fast.
    const ULONGLONG start = GetTickCount64();
    // Reading a name and getting the secondary root are not searches, so they return without the
    // delay; the root's name is empty.
    EXPECT_EQ(CurrentName(root.Get()), L"");
    client_.Root(secondary_);
    EXPECT_LT(GetTickCount64() - start, 300u);

    // Getting a taskbar's element is bounded by the connection time-out.
    ASSERT_TRUE(shell_.SetSlow(L"primary", 400, fakeshell::kOpConnect));
    ASSERT_EQ(second->put_TransactionTimeout(1000), S_OK);
    ASSERT_EQ(second->put_ConnectionTimeout(150), S_OK);
    ComPtr<IUIAutomationElement> slowRoot;
    EXPECT_EQ(client_.automation->ElementFromHandle(primary_, &slowRoot), kTimeout);
    EXPECT_EQ(slowRoot, nullptr);
}

TEST_F(UiaDouble, WithoutIUIAutomation2SlowCallsWaitForTheDefaultTimeout) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    // Without IUIAutomation2 the time-out stays at the 20000 ms default, so a search delayed by
    // 2500 ms still succeeds.
    ASSERT_TRUE(shell_.SetSlow(L"primary", 2500, fakeshell::kOpSearch));
    ComPtr<IUIAutomationElementArray> found;
    EXPECT_EQ(root->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(), client_.primaryRequest.Get(),
                                      &found),
              S_OK);
}

TEST_F(UiaDouble, FailingTaskbarFailsTheChosenOperations) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    // Only searches fail, so Root still returns an element; SetFailing with S_OK restores normal
    // answers, and the next search finds the three icons.
    ASSERT_TRUE(shell_.SetFailing(L"primary", E_FAIL, fakeshell::kOpSearch));
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    ASSERT_NE(root, nullptr);
    ComPtr<IUIAutomationElementArray> found;
    EXPECT_EQ(root->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(), client_.primaryRequest.Get(),
                                      &found),
              E_FAIL);
    ASSERT_TRUE(shell_.SetFailing(L"primary", S_OK));
    EXPECT_EQ(TrayIcons().size(), 3u);
}

TEST_F(UiaDouble, ShellRestartInvalidatesOldWindowsAndElements) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 3u);
    ASSERT_TRUE(shell_.Restart());
    HWND newPrimary = shell_.Taskbar(L"primary");
    ASSERT_NE(newPrimary, primary_);

    BSTR name = nullptr;
    // After the restart, both an element read earlier and the old window handle give
    // kElementNotAvailable; primary_ is then moved to the new window so the search finds the three
    // icons again.
    EXPECT_EQ(icons[1]->get_CurrentName(&name), kElementNotAvailable);
    ComPtr<IUIAutomationElement> stale;
    EXPECT_EQ(client_.automation->ElementFromHandle(primary_, &stale), kElementNotAvailable);
    primary_ = newPrimary;
    EXPECT_EQ(TrayIcons().size(), 3u);
}

TEST_F(UiaDouble, OtherWindowsGetABareElement) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    // A window that is not a taskbar still gets an element whose class name reads back as Static
    // and which has no descendants. Once the window is destroyed, reading its current name fails.
    HWND window = CreateWindowExW(0, L"STATIC", L"plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ComPtr<IUIAutomationElement> element = client_.Root(window);
    ASSERT_NE(element, nullptr);
    BSTR className = nullptr;
    ASSERT_EQ(element->get_CurrentClassName(&className), S_OK);
    EXPECT_EQ(Take(className), L"Static");
    ComPtr<IUIAutomationElementArray> found;
    ASSERT_EQ(element->FindAll(TreeScope_Descendants, client_.taskbarItem.Get(), &found), S_OK);
    EXPECT_EQ(Elements(found.Get()).size(), 0u);
    DestroyWindow(window);
    EXPECT_EQ(CurrentName(element.Get()), L"<failed>");
}

TEST_F(UiaDouble, RawViewWalkerVisitsEveryElementInOrder) {
    // The added element is marked control=0, so the raw-view walker visits both children of the
    // indicator while the control-view walker sees only the TextBlock.
    ASSERT_TRUE(shell_.AddElement(L"indicator", L"class=Shape control=0 ref=raw-only"));
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationTreeWalker> raw, controlView;
    ASSERT_EQ(client_.automation->get_RawViewWalker(&raw), S_OK);
    ASSERT_EQ(client_.automation->get_ControlViewWalker(&controlView), S_OK);
    ComPtr<IUIAutomationElement> indicator = TrayIcons()[1];

    struct Case {
        IUIAutomationTreeWalker* walker;
        std::vector<std::wstring> classes;
    };
    for (const Case& c : {Case{raw.Get(), {L"TextBlock", L"Shape"}}, Case{controlView.Get(), {L"TextBlock"}}}) {
        std::vector<std::wstring> seen;
        ComPtr<IUIAutomationElement> child;
        // Walks first child, then next siblings, until a null element ends the loop. Each step
        // must return S_OK, including the last, which gives null.
        ASSERT_EQ(c.walker->GetFirstChildElement(indicator.Get(), &child), S_OK);
        while (child) {
            BSTR className = nullptr;
            child->get_CurrentClassName(&className);
            seen.push_back(Take(className));
            ComPtr<IUIAutomationElement> next;
            ASSERT_EQ(c.walker->GetNextSiblingElement(child.Get(), &next), S_OK);
            child = next;
        }
        EXPECT_EQ(seen, c.classes);
    }
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    ComPtr<IUIAutomationElement> parent;
    // The taskbar root has no parent: the call succeeds and gives a null element.
    EXPECT_EQ(raw->GetParentElement(root.Get(), &parent), S_OK);
    EXPECT_EQ(parent, nullptr);
}

}  // namespace
