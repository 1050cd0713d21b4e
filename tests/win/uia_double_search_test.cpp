// The UI Automation double as Windows behaves for the program's calls: creation,
// conditions, searches and caches.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/fake_shell.h"
#include "support/uia_double_client.h"

namespace {

using namespace uiatest;

// Only the object created through CUIAutomation8 answers IUIAutomation2, and its defaults are 2000
// ms for connections and 20000 ms for transactions. The count is 2 because SetUp reset the
// counters before these two creations.
TEST_F(UiaDouble, OnlyCUIAutomation8AnswersIUIAutomation2WithTheDefaultTimeouts) {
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
    // The failure applies to both class ids until FailCreation(S_OK) turns it off again.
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
    // The expected results show the pattern: one success, then one E_OUTOFMEMORY, then successes
    // again. The failed call is still counted, giving a count of 3, and it leaves its output null.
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

    // With no counts given, cached reads keep failing until FailCalls is called again with S_OK.
    // Open happens after the single condition failure above has been used up, so its conditions
    // build normally.
    ASSERT_TRUE(control_.FailCalls(Call::CachedProperty, E_FAIL));
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), kTrayIconCount);
    EXPECT_EQ(CachedName(icons[0].Get()), L"<failed>");
    ASSERT_TRUE(control_.FailCalls(Call::CachedProperty, S_OK));
    EXPECT_EQ(CachedName(icons[0].Get()), kStandardTrayIconNames[0]);
}

// The names must come back in exactly the standard order, and the language button at index 2 must
// carry its one cached text child, "ENG".
TEST_F(UiaDouble, AndConditionFindsTrayIconsInDocumentOrderWithTheirCachedChildren) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), kTrayIconCount);
    std::vector<std::wstring> names;
    for (const auto& icon : icons) names.push_back(CachedName(icon.Get()));
    EXPECT_EQ(names, kStandardTrayIconNames);

    BSTR className = nullptr;
    ASSERT_EQ(icons[kIndicatorIcon]->get_CachedClassName(&className), S_OK);
    EXPECT_EQ(Take(className), L"SystemTray.NormalButton");
    RECT rect{};
    ASSERT_EQ(icons[kIndicatorIcon]->get_CachedBoundingRectangle(&rect), S_OK);
    EXPECT_EQ(rect.left, 1728);
    EXPECT_EQ(rect.bottom, 1080);

    ComPtr<IUIAutomationElementArray> children;
    ASSERT_EQ(icons[kIndicatorIcon]->GetCachedChildren(&children), S_OK);
    const auto texts = Elements(children.Get());
    ASSERT_EQ(texts.size(), 1u);
    BSTR id = nullptr;
    ASSERT_EQ(texts[0]->get_CachedAutomationId(&id), S_OK);
    EXPECT_EQ(Take(id), L"InnerTextBlock");
    EXPECT_EQ(CachedName(texts[0].Get()), L"ENG");
    // Children were cached one level deep only.
    ComPtr<IUIAutomationElementArray> grandchildren;
    // The primary request's scope is the element and its children, so a child found through that
    // cache has no children of its own cached.
    EXPECT_TRUE(FAILED(texts[0]->GetCachedChildren(&grandchildren)));
}

// The secondary request has no children scope. The or-condition matches the repeater itself, whose
// name is empty, then the application buttons, then the clock's tray icon, in document order.
TEST_F(UiaDouble, OrConditionFindsTaskbarItemsInDocumentOrder) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElementArray> found;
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
                                                L"Appid.Browser/Browser", L"Appid.Mail/Mail",
                                                L"SystemTrayIcon/" + kStandardTrayIconNames[kClockIcon]};
    EXPECT_EQ(seen, expected);
}

TEST_F(UiaDouble, CachesHoldExactlyWhatWasRequested) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationElement> first;
    ASSERT_EQ(client_.Root(secondary_)->FindFirstBuildCache(TreeScope_Descendants, client_.taskbarItem.Get(),
                                                           client_.secondaryRequest.Get(), &first),
              S_OK);
    ASSERT_NE(first, nullptr);
    BSTR help = nullptr;
    // Help text is not in kCachedByProgram, and asking for a property that was not cached gives
    // E_INVALIDARG, not an empty value.
    EXPECT_EQ(first->get_CachedHelpText(&help), E_INVALIDARG);  // not in the request
    ComPtr<IUIAutomationElementArray> children;
    EXPECT_EQ(first->GetCachedChildren(&children), E_INVALIDARG);  // scope was the element only

    // Without a cache request nothing but the runtime id is cached.
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    BSTR name = nullptr;
    EXPECT_EQ(root->get_CachedName(&name), E_INVALIDARG);

    // A cached value stays as read; the current value follows the shell.
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), kTrayIconCount);
    // The shell renames the indicator after the search. The cached name keeps the value read by
    // the search, while the current name reads the new value live.
    ASSERT_TRUE(shell_.SetName(L"indicator", L"Tray Input Indicator German (Germany)"));
    EXPECT_EQ(CachedName(icons[kIndicatorIcon].Get()), kStandardTrayIconNames[kIndicatorIcon]);
    EXPECT_EQ(CurrentName(icons[kIndicatorIcon].Get()), L"Tray Input Indicator German (Germany)");
}

TEST_F(UiaDouble, TreeFilterDecidesWhichChildrenAreCached) {
    // The added element is marked as neither control nor content, so it shows only in the raw
    // view.
    ASSERT_TRUE(shell_.AddElement(L"indicator", L"class=Shape type=image control=0 content=0 ref=raw-only"));
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationCacheRequest> controlView = client_.MakeRequest(false);
    controlView->put_TreeScope(static_cast<TreeScope>(TreeScope_Element | TreeScope_Children));
    ComPtr<IUIAutomationCondition> controlFilter;
    // get_TreeFilter reads the filter this request already has. It is not set here, so it is the
    // default filter.
    ASSERT_EQ(controlView->get_TreeFilter(&controlFilter), S_OK);  // the default filter

    struct Case {
        IUIAutomationCacheRequest* request;
        size_t children;
    };
    // The primary request's raw view caches both the text block and the added raw-only element,
    // giving 2 children. The default filter caches only the text block, giving 1.
    for (const Case& c : {Case{client_.primaryRequest.Get(), 2u}, Case{controlView.Get(), 1u}}) {
        ComPtr<IUIAutomationElementArray> found;
        ASSERT_EQ(client_.Root(primary_)->FindAllBuildCache(TreeScope_Descendants, client_.trayIcon.Get(),
                                                           c.request, &found),
                  S_OK);
        const auto icons = Elements(found.Get());
        ASSERT_EQ(icons.size(), kTrayIconCount);
        ComPtr<IUIAutomationElementArray> children;
        ASSERT_EQ(icons[kIndicatorIcon]->GetCachedChildren(&children), S_OK);
        EXPECT_EQ(Elements(children.Get()).size(), c.children);
    }
}

// A search that matches nothing returns S_OK with a null array or a null element, not an empty
// array and not an error. Elements relies on this.
TEST_F(UiaDouble, NoMatchGivesNoArray) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationCondition> nothing;
    ASSERT_EQ(client_.automation->CreateFalseCondition(&nothing), S_OK);
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    ComPtr<IUIAutomationElementArray> all;
    EXPECT_EQ(root->FindAll(TreeScope_Descendants, nothing.Get(), &all), S_OK);
    EXPECT_EQ(all, nullptr);
    EXPECT_EQ(root->FindAllBuildCache(TreeScope_Descendants, nothing.Get(), client_.primaryRequest.Get(), &all), S_OK);
    EXPECT_EQ(all, nullptr);
    ComPtr<IUIAutomationElement> one;
    EXPECT_EQ(root->FindFirst(TreeScope_Descendants, nothing.Get(), &one), S_OK);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(root->FindFirstBuildCache(TreeScope_Descendants, nothing.Get(), client_.primaryRequest.Get(), &one),
              S_OK);
    EXPECT_EQ(one, nullptr);
}

// A search sees the elements of one view: the control view without a cache
// request, the request's tree filter with one. An element outside the view is
// transparent: its children take its place.
TEST_F(UiaDouble, SearchesSeeOnlyTheirView) {
    // The indicator's text block leaves the control view, and a Glyph-class child is placed under
    // it. That child fails the TextBlock condition, but it is the only element a children search
    // can reach through the hidden block.
    ASSERT_TRUE(shell_.SetAttributes(L"indicator-text", L"control=0"));
    ASSERT_TRUE(shell_.AddElement(L"indicator-text", L"class=Glyph id=InnerGlyph type=text name=G ref=inner"));
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationCondition> textBlocks =
        PropertyIs(client_.automation.Get(), UIA_ClassNamePropertyId, Bstr(L"TextBlock"));
    ComPtr<IUIAutomationCondition> anything;
    ASSERT_EQ(client_.automation->CreateTrueCondition(&anything), S_OK);
    ComPtr<IUIAutomationElement> indicator;
    // The indicator is found by its full name without a cache request. It is the starting point
    // for the children cases below.
    ASSERT_EQ(client_.Root(primary_)->FindFirst(
                  TreeScope_Descendants,
                  PropertyIs(client_.automation.Get(), UIA_NamePropertyId, Bstr(kStandardTrayIconNames[kIndicatorIcon].c_str())).Get(),
                  &indicator),
              S_OK);
    ASSERT_NE(indicator, nullptr);
    ComPtr<IUIAutomationCacheRequest> controlView = client_.MakeRequest(false);

    auto names = [&](IUIAutomationElementArray* array) {
        std::vector<std::wstring> out;
        for (const auto& element : Elements(array)) out.push_back(CurrentName(element.Get()));
        return out;
    };
    struct Case {
        const char* what;
        TreeScope scope;
        IUIAutomationCondition* condition;
        IUIAutomationCacheRequest* request;
        std::vector<std::wstring> names;
    };
    // The glyphs of "Show Hidden Icons" and the input mode, the clock's time and date.
    const std::wstring hidden = L"\uE971", mode = L"\uE97E", date = L"\x200E" L"18.\x200E" L"12.\x200E" L"2026";
    // Only the raw view finds "ENG", because the control view skips the hidden block. The children
    // searches return G through the control view and ENG through the raw view. G is a grandchild
    // of the indicator in the raw view, so it is not returned there.
    const Case cases[] = {
        {"control view, descendants", TreeScope_Descendants, textBlocks.Get(), nullptr,
         {hidden, mode, L"12:00", date}},
        {"control view, children: the hidden block's child in its place", TreeScope_Children, anything.Get(),
         nullptr, {L"G"}},
        {"request's default filter", TreeScope_Descendants, textBlocks.Get(), controlView.Get(),
         {hidden, mode, L"12:00", date}},
        {"raw view filter", TreeScope_Descendants, textBlocks.Get(), client_.primaryRequest.Get(),
         {hidden, mode, L"ENG", L"12:00", date}},
        {"raw view filter, children", TreeScope_Children, anything.Get(), client_.primaryRequest.Get(), {L"ENG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Children cases start at the indicator. Descendant cases start at the primary taskbar's
        // root.
        ComPtr<IUIAutomationElement> from = c.scope == TreeScope_Children ? indicator : client_.Root(primary_);
        ComPtr<IUIAutomationElementArray> found;
        ComPtr<IUIAutomationElement> first;
        if (c.request) {
            ASSERT_EQ(from->FindAllBuildCache(c.scope, c.condition, c.request, &found), S_OK);
            ASSERT_EQ(from->FindFirstBuildCache(c.scope, c.condition, c.request, &first), S_OK);
        } else {
            ASSERT_EQ(from->FindAll(c.scope, c.condition, &found), S_OK);
            ASSERT_EQ(from->FindFirst(c.scope, c.condition, &first), S_OK);
        }
        EXPECT_EQ(names(found.Get()), c.names);
        ASSERT_NE(first, nullptr);
        // FindFirst must return the first element that FindAll returns for the same scope,
        // condition and request.
        EXPECT_EQ(CurrentName(first.Get()), c.names.front());
    }
}

// Elements obtained with AutomationElementMode_None hold their cache only.
TEST_F(UiaDouble, ElementsWithoutReferenceServeTheirCacheOnly) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    // The mode is set on the shared primary request, so every later TrayIcons call returns
    // elements without a live reference until the mode is set back.
    ASSERT_EQ(client_.primaryRequest->put_AutomationElementMode(AutomationElementMode_None), S_OK);
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), kTrayIconCount);
    EXPECT_EQ(CachedName(icons[kIndicatorIcon].Get()), kStandardTrayIconNames[kIndicatorIcon]);
    ComPtr<IUIAutomationElementArray> children;
    ASSERT_EQ(icons[kIndicatorIcon]->GetCachedChildren(&children), S_OK);
    const auto texts = Elements(children.Get());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(CachedName(texts[0].Get()), L"ENG");

    // The icon and its cached child are both checked. Every live operation on them fails: the
    // name, a property value, a pattern, a search, and the tree walker's parent. On failure the
    // output pointers are left null.
    for (IUIAutomationElement* element : {icons[kIndicatorIcon].Get(), texts[0].Get()}) {
        BSTR name = nullptr;
        EXPECT_TRUE(FAILED(element->get_CurrentName(&name)));
        EXPECT_EQ(name, nullptr);
        VARIANT value;
        EXPECT_TRUE(FAILED(element->GetCurrentPropertyValue(UIA_NamePropertyId, &value)));
        ComPtr<IUnknown> pattern;
        EXPECT_TRUE(FAILED(element->GetCurrentPattern(UIA_TextPatternId, &pattern)));
        EXPECT_EQ(pattern, nullptr);
        ComPtr<IUIAutomationElementArray> found;
        EXPECT_TRUE(FAILED(element->FindAll(TreeScope_Children, client_.trayIcon.Get(), &found)));
        ComPtr<IUIAutomationTreeWalker> walker;
        ASSERT_EQ(client_.automation->get_RawViewWalker(&walker), S_OK);
        ComPtr<IUIAutomationElement> parent;
        EXPECT_TRUE(FAILED(walker->GetParentElement(element, &parent)));
    }
    // The same search in full mode reads live.
    ASSERT_EQ(client_.primaryRequest->put_AutomationElementMode(AutomationElementMode_Full), S_OK);
    // The request object is reused with the mode set back to full, and a new search then reads the
    // name live again.
    EXPECT_EQ(CurrentName(TrayIcons()[kIndicatorIcon].Get()), kStandardTrayIconNames[kIndicatorIcon]);
}

TEST_F(UiaDouble, CachedChildrenRequestedButAbsentReadAsNoArray) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    // With the text block removed, the indicator has no children left to cache.
    ASSERT_TRUE(shell_.RemoveElement(L"indicator-text"));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), kTrayIconCount);
    ComPtr<IUIAutomationElementArray> children;
    // Here the children were requested but none exist, so the call succeeds and gives a null
    // array. When children were never in the scope, the same call gives E_INVALIDARG.
    EXPECT_EQ(icons[kIndicatorIcon]->GetCachedChildren(&children), S_OK);
    EXPECT_EQ(children, nullptr);
}

TEST_F(UiaDouble, PropertyConditionsCheckTheValueType) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
    ComPtr<IUIAutomationCondition> condition;
    VARIANT text = Bstr(L"50000");
    // The control type property accepts only a VT_I4 value. Both a BSTR and a VT_INT holding the
    // same number are rejected, and the condition pointer stays null.
    EXPECT_EQ(client_.automation->CreatePropertyCondition(UIA_ControlTypePropertyId, text, &condition),
              E_INVALIDARG);
    // The BSTR is cleared here because it was passed to the call directly, not through PropertyIs.
    // The VT_INT value owns nothing, so it needs no clearing.
    VariantClear(&text);
    VARIANT wrongInt;
    wrongInt.vt = VT_INT;
    wrongInt.intVal = 50000;
    EXPECT_EQ(client_.automation->CreatePropertyCondition(UIA_ControlTypePropertyId, wrongInt, &condition),
              E_INVALIDARG);
    EXPECT_EQ(condition, nullptr);
}

}  // namespace
