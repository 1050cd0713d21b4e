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
using fakeshell::Call;
using Microsoft::WRL::ComPtr;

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
    ASSERT_TRUE(shell_.AddElement(L"indicator", L"class=Shape type=image control=0 content=0 ref=raw-only"));
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation)));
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

}  // namespace
