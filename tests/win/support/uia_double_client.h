/*
 * Support for the UI Automation double's tests. A Client opens automation with the cache requests
 * and conditions the program's reader builds. The UiaDouble fixture registers the double, joins
 * COM, shows the standard desktop and checks for leaked objects. A test calls client_.Open first,
 * then searches through TrayIcons or Root. The free helpers turn results into plain values: Take
 * frees returned BSTRs, Elements flattens element arrays, and CachedName and CurrentName turn
 * failures into the text "<failed>". Counters are reset after the desktop is started, so counts in
 * a test cover only that test's own calls.
 */
#pragma once
// Helpers for the tests of the UI Automation double: a client opened the way
// the program's reader opens it, and a fixture with the standard desktop.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "reader/uia_text_interfaces_win.h"
#include "support/fake_shell.h"

namespace uiatest {


using fakeshell::Call;
using Microsoft::WRL::ComPtr;

inline constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT kTimeout = static_cast<HRESULT>(0x80131505);
// These are the only properties cached by both requests. Any property outside this list, such as
// help text, cannot be read as cached.
inline constexpr PROPERTYID kCachedByProgram[] = {UIA_ClassNamePropertyId, UIA_AutomationIdPropertyId,
                                           UIA_BoundingRectanglePropertyId, UIA_NamePropertyId,
                                           UIA_IsOffscreenPropertyId, UIA_ControlTypePropertyId};
inline constexpr TEXTATTRIBUTEID kFontName = 40005;
inline constexpr TEXTATTRIBUTEID kFontSize = 40006;
inline constexpr TEXTATTRIBUTEID kFontWeight = 40007;
inline constexpr TEXTATTRIBUTEID kForegroundColor = 40008;

// The standard desktop's primary taskbar: its tray icons in document order,
// the language button third, the clock sixth.
inline const std::vector<std::wstring> kStandardTrayIconNames = {
    L"Show Hidden Icons",
    L"Tray Input Indicator Japanese Mode\r\n\r\nRight-click for more options",
    L"Tray Input Indicator English (United States)",
    L"Network Internet access",
    L"Volume 50%",
    L"Clock 12:00 \x200E" L"18.\x200E" L"12.\x200E" L"2026",
    L"Notifications",
    L"Show Desktop",
};
// These counts and indexes must match kStandardTrayIconNames: 8 entries, with the language button
// at index 2 and the clock at index 5.
inline constexpr size_t kTrayIconCount = 8;
inline constexpr size_t kIndicatorIcon = 2;
inline constexpr size_t kClockIcon = 5;

// Takes ownership of `text` and frees it, even when it is null. SysStringLen keeps any embedded
// null characters in the copy.
inline std::wstring Take(BSTR text) {
    std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

// ReleaseAndGetAddressOf drops whatever `out` held before. On failure the call leaves `out` null,
// as the creation-failure test checks.
inline HRESULT CreateAutomation(const CLSID& clsid, ComPtr<IUIAutomation>& out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUIAutomation),
                            reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
}

// Takes ownership of `value` and clears it after the condition is built, so callers pass a fresh
// Bstr() or I4() temporary and free nothing themselves.
inline ComPtr<IUIAutomationCondition> PropertyIs(IUIAutomation* automation, PROPERTYID id, VARIANT value) {
    ComPtr<IUIAutomationCondition> condition;
    EXPECT_EQ(automation->CreatePropertyCondition(id, value, &condition), S_OK);
    VariantClear(&value);
    return condition;
}

// Only vt and the matching field are set, which is all a VT_I4 or VT_BSTR VARIANT needs to be read
// and cleared.
inline VARIANT I4(LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

inline VARIANT Bstr(const wchar_t* text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

// The automation client as the program opens it: both cache requests and
// both conditions.
struct Client {
    ComPtr<IUIAutomation> automation;
    ComPtr<IUIAutomationCacheRequest> primaryRequest;
    ComPtr<IUIAutomationCacheRequest> secondaryRequest;
    ComPtr<IUIAutomationCondition> trayIcon;
    ComPtr<IUIAutomationCondition> taskbarItem;

    // The automation object must exist before MakeRequest. A failed creation returns false before
    // any request or condition is built.
    bool Open(const CLSID& clsid) {
        if (FAILED(CreateAutomation(clsid, automation))) return false;
        // The primary request caches the element and its children through the raw view. The
        // secondary request caches the element alone through the request's default filter.
        primaryRequest = MakeRequest(true);
        secondaryRequest = MakeRequest(false);
        auto button = PropertyIs(automation.Get(), UIA_ControlTypePropertyId, I4(50000));
        auto icon = PropertyIs(automation.Get(), UIA_AutomationIdPropertyId, Bstr(L"SystemTrayIcon"));
        auto repeater = PropertyIs(automation.Get(), UIA_AutomationIdPropertyId, Bstr(L"TaskbarFrameRepeater"));
        // trayIcon matches elements that meet both the button condition and the SystemTrayIcon id.
        // taskbarItem matches elements that meet either the button condition or the
        // TaskbarFrameRepeater id.
        return SUCCEEDED(automation->CreateAndCondition(button.Get(), icon.Get(), &trayIcon)) &&
               SUCCEEDED(automation->CreateOrCondition(button.Get(), repeater.Get(), &taskbarItem));
    }

    // The listed properties go into both requests. Only the one with children also gets a wider
    // scope and the raw view as its tree filter, so that children outside the control view are
    // cached too.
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

    // The root element comes from ElementFromHandle with no cache request, so only live reads work
    // on it.
    ComPtr<IUIAutomationElement> Root(HWND hwnd) {
        ComPtr<IUIAutomationElement> root;
        EXPECT_EQ(automation->ElementFromHandle(hwnd, &root), S_OK);
        return root;
    }
};

// A null array, which searches give when nothing matches, yields an empty vector. Elements whose
// fetch fails are left out, so the size can be smaller than the array's length.
inline std::vector<ComPtr<IUIAutomationElement>> Elements(IUIAutomationElementArray* array) {
    std::vector<ComPtr<IUIAutomationElement>> out;
    int length = 0;
    if (!array || FAILED(array->get_Length(&length))) return out;
    for (int i = 0; i < length; ++i) {
        ComPtr<IUIAutomationElement> element;
        if (SUCCEEDED(array->GetElement(i, &element))) out.push_back(element);
    }
    return out;
}

// The "<failed>" text lets a test compare a failed read with an expected name in one EXPECT_EQ.
inline std::wstring CachedName(IUIAutomationElement* element) {
    BSTR name = nullptr;
    return SUCCEEDED(element->get_CachedName(&name)) ? Take(name) : L"<failed>";
}

inline std::wstring CurrentName(IUIAutomationElement* element) {
    BSTR name = nullptr;
    return SUCCEEDED(element->get_CurrentName(&name)) ? Take(name) : L"<failed>";
}

// The double registered, its counters at zero, COM joined as the program's
// reader does, and the standard desktop shown. Every test ends with as many
// objects of the double alive in this process as at its start (an earlier
// test's leak is that test's failure, not every later one's).
class UiaDouble : public ::testing::Test {
protected:
    // COM is joined as a multithreaded apartment. The live-object count is taken before the shell
    // starts, and the call counters are reset after it starts, so the desktop's own setup is not
    // counted against the test.
    void SetUp() override {
        ASSERT_TRUE(registration_.ok());
        ASSERT_TRUE(control_.ok());
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        liveAtStart_ = control_.LiveObjects();
        ASSERT_TRUE(shell_.Start(fakeshell::StandardScenario())) << shell_.LastError();
        primary_ = shell_.Taskbar(L"primary");
        secondary_ = shell_.Taskbar(L"secondary");
        control_.ResetCounts();
    }

    void TearDown() override {
        // The client's COM pointers are released before the live objects are counted, so they are
        // not reported as a leak. The test body's locals are already gone by this point.
        client_ = Client{};
        EXPECT_EQ(control_.LiveObjects(), liveAtStart_) << "objects of the double leaked";
        CoUninitialize();
    }

    // client_.Open must have succeeded first. Each icon comes back with the primary request's
    // cache, which includes its children.
    std::vector<ComPtr<IUIAutomationElement>> TrayIcons() {
        ComPtr<IUIAutomationElementArray> found;
        EXPECT_EQ(client_.Root(primary_)->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(),
                                                            client_.primaryRequest.Get(), &found),
                  S_OK);
        return Elements(found.Get());
    }

    // The range is null when any step fails. Each failing step adds its own non-fatal failure, and
    // the later steps are skipped.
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

    fakeshell::DoubleRegistration registration_;
    fakeshell::DoubleControl control_;
    fakeshell::FakeShell shell_;
    HWND primary_ = nullptr;
    HWND secondary_ = nullptr;
    Client client_;
    LONG liveAtStart_ = 0;
};

}  // namespace uiatest
