// The UI Automation double: text attributes, names, call counts, time-outs,
// failures, restarts and tree walks.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/fake_shell.h"
#include "support/uia_double_client.h"

namespace {

using namespace uiatest;

// The text element is the indicator icon's first cached child, and its document range serves every
// attribute read below.
TEST_F(UiaDouble, TextAttributesOfTheDocumentRange) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElementArray> children;
    ASSERT_EQ(TrayIcons()[kIndicatorIcon]->GetCachedChildren(&children), S_OK);
    ComPtr<IUIAutomationElement> text = Elements(children.Get()).at(0);
    ComPtr<IUIAutomationTextRange> range = DocumentRange(text.Get());
    ASSERT_NE(range, nullptr);

    VARIANT value;
    VariantInit(&value);
    // Each attribute comes in its own VARIANT type: the font name as a BSTR, the size as a double
    // (VT_R8), and the weight and colour as VT_I4. The type is asserted before the matching union
    // member is read, because reading the wrong member would compare garbage.
    ASSERT_EQ(range->GetAttributeValue(kFontName, &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_STREQ(value.bstrVal, L"Segoe UI");
    // Only the BSTR result owns memory, so it is cleared before the VARIANT is reused; the numeric
    // results that follow hold nothing to free.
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
    // A maximum length of -1 asks for the whole text ("ENG"), while 2 cuts it to its first two
    // characters ("EN").
    ASSERT_EQ(range->GetText(-1, &all), S_OK);
    EXPECT_EQ(Take(all), L"ENG");
    BSTR two = nullptr;
    ASSERT_EQ(range->GetText(2, &two), S_OK);
    EXPECT_EQ(Take(two), L"EN");

    // The range reads live: mixed and unsupported values come as the
    // reserved objects.
    ASSERT_TRUE(shell_.SetAttributes(L"indicator-text", L"font=mixed size=unsupported color=mixed"));
    // The range fetched before SetAttributes is reused, so mixed results here show that it reads
    // the shell's current attributes rather than a copy taken when it was made. Streaming `id`
    // labels any failure with the attribute that caused it.
    for (TEXTATTRIBUTEID id : {kFontName, kForegroundColor}) {
        ASSERT_EQ(range->GetAttributeValue(id, &value), S_OK);
        EXPECT_TRUE(fakeshell::IsMixedAttributeValue(value)) << id;
        VariantClear(&value);
    }
    // An attribute the shell marks unsupported (the size) and one the double never serves (40001)
    // both come back as S_OK carrying the not-supported object, not as an error.
    for (TEXTATTRIBUTEID id : {kFontSize, 40001 /* background colour, never served */}) {
        ASSERT_EQ(range->GetAttributeValue(id, &value), S_OK);
        EXPECT_TRUE(fakeshell::IsNotSupportedAttributeValue(value)) << id;
        VariantClear(&value);
    }
}

TEST_F(UiaDouble, ElementsWithoutTextGiveNoTextPattern) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUnknown> pattern;
    // An element without the pattern still answers S_OK and leaves the pointer null, so the null
    // pointer is what signals "no text pattern" here.
    EXPECT_EQ(TrayIcons()[kIndicatorIcon]->GetCurrentPattern(UIA_TextPatternId, &pattern), S_OK);
    EXPECT_EQ(pattern, nullptr);
}

TEST_F(UiaDouble, NullAndEmptyNamesStayApart) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ASSERT_TRUE(shell_.SetNullName(L"indicator"));
    ASSERT_TRUE(shell_.SetName(L"clock", L""));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), kTrayIconCount);
    // The out-parameter starts as the non-null value 1, so a null afterwards proves the call wrote
    // null rather than leaving the variable untouched. That value is never freed or dereferenced.
    BSTR name = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(icons[kIndicatorIcon]->get_CachedName(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    name = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(icons[kIndicatorIcon]->get_CurrentName(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    // The clock's empty name is a real zero-length BSTR, not null, so it must be freed, and it
    // shows that empty and null names stay distinct.
    ASSERT_EQ(icons[kClockIcon]->get_CachedName(&name), S_OK);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(SysStringLen(name), 0u);
    SysFreeString(name);
}

// Each call on the primary taskbar is counted once along the path from its element through the
// cached search, the pattern and the range to one attribute read. Getting only the secondary root
// adds an ElementFromHandle there and no search, which makes the total 2.
TEST_F(UiaDouble, CountsCallsPerTaskbar) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElementArray> children;
    ASSERT_EQ(TrayIcons()[kIndicatorIcon]->GetCachedChildren(&children), S_OK);
    ComPtr<IUIAutomationTextRange> range = DocumentRange(Elements(children.Get()).at(0).Get());
    ASSERT_NE(range, nullptr);
    VARIANT value;
    VariantInit(&value);
    // Only the call count matters here, so the attribute result goes unchecked.
    range->GetAttributeValue(kFontName, &value);
    VariantClear(&value);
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
    // Only the primary taskbar's search operation is delayed, by 400 ms.
    ASSERT_TRUE(shell_.SetSlow(L"primary", 400, fakeshell::kOpSearch));

    struct Case {
        DWORD timeoutMs;
        HRESULT expected;
        ULONGLONG minMs, maxMs;
    };
        // Tick counts under Wine advance in steps of about 16 ms.
    for (const Case& c : {Case{150, kTimeout, 120, 380}, Case{1000, S_OK, 370, 980}}) {
        // The time-out is set before each case, so both cases run against the same root without
        // depending on each other.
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
    // Reading a name and getting the other taskbar's element both finish under 300 ms, so the
    // slowness stays with the primary taskbar's search.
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
    // A plain CUIAutomation object offers no IUIAutomation2 here, so no time-out is set, and the
    // 2500 ms search delay runs to the end.
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    ASSERT_TRUE(shell_.SetSlow(L"primary", 2500, fakeshell::kOpSearch));
    ComPtr<IUIAutomationElementArray> found;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(root->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(), client_.primaryRequest.Get(),
                                      &found),
              S_OK);
    // The whole delay, under the default 20 s transaction time-out.
    EXPECT_GE(GetTickCount64() - start, 2450u);
    EXPECT_NE(found, nullptr);
}

TEST_F(UiaDouble, FailingTaskbarFailsTheChosenOperations) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    // The failure applies only to searches, so getting the root element still works; passing S_OK
    // removes the failure, and the icon search then finds every icon again.
    ASSERT_TRUE(shell_.SetFailing(L"primary", E_FAIL, fakeshell::kOpSearch));
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    ASSERT_NE(root, nullptr);
    ComPtr<IUIAutomationElementArray> found;
    EXPECT_EQ(root->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(), client_.primaryRequest.Get(),
                                      &found),
              E_FAIL);
    ASSERT_TRUE(shell_.SetFailing(L"primary", S_OK));
    EXPECT_EQ(TrayIcons().size(), kTrayIconCount);
}

TEST_F(UiaDouble, ShellRestartInvalidatesOldWindowsAndElements) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), kTrayIconCount);
    // After a restart, both the old element and the old window handle report kElementNotAvailable.
    // `primary_` is then switched to the new taskbar so that TrayIcons searches it.
    ASSERT_TRUE(shell_.Restart());
    HWND newPrimary = shell_.Taskbar(L"primary");
    ASSERT_NE(newPrimary, primary_);

    BSTR name = nullptr;
    EXPECT_EQ(icons[kIndicatorIcon]->get_CurrentName(&name), kElementNotAvailable);
    ComPtr<IUIAutomationElement> stale;
    EXPECT_EQ(client_.automation->ElementFromHandle(primary_, &stale), kElementNotAvailable);
    primary_ = newPrimary;
    EXPECT_EQ(TrayIcons().size(), kTrayIconCount);
}

TEST_F(UiaDouble, OtherWindowsGetABareElement) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    // A window that is not a taskbar still gets an element, with its window class and no taskbar
    // items below it. The expected name after DestroyWindow shows that the element no longer reads
    // successfully once its window is gone.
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
    // The extra element is added before Open and is marked control=0 (raw-only).
    ASSERT_TRUE(shell_.AddElement(L"indicator", L"class=Shape control=0 ref=raw-only"));
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationTreeWalker> raw, controlView;
    ASSERT_EQ(client_.automation->get_RawViewWalker(&raw), S_OK);
    ASSERT_EQ(client_.automation->get_ControlViewWalker(&controlView), S_OK);
    ComPtr<IUIAutomationElement> indicator = TrayIcons()[kIndicatorIcon];

    struct Case {
        IUIAutomationTreeWalker* walker;
        std::vector<std::wstring> classes;
    };
    // The raw view lists both children in order, while the control view skips the raw-only Shape.
    // The loop ends when GetNextSiblingElement returns S_OK with a null sibling.
    for (const Case& c : {Case{raw.Get(), {L"TextBlock", L"Shape"}}, Case{controlView.Get(), {L"TextBlock"}}}) {
        std::vector<std::wstring> seen;
        ComPtr<IUIAutomationElement> child;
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
    // A taskbar's root element has no parent in the raw view, so walks upward stop at the taskbar.
    EXPECT_EQ(raw->GetParentElement(root.Get(), &parent), S_OK);
    EXPECT_EQ(parent, nullptr);
}

}  // namespace
