/*
 * Builds and tears down the UI Automation parts that a pass reuses: the automation object, with
 * call timeouts when it supports them, a subtree cache request and an element-only one, and two
 * combined conditions. openAutomation releases everything, builds in openParts and releases again
 * on any failure, so the parts exist together or not at all.
 */
#include "reader/uia_client_win.h"

#include <oleauto.h>

using Microsoft::WRL::ComPtr;

namespace {
// Milliseconds, handed to IUIAutomation2 so a provider that stops answering makes a call fail
// instead of blocking the worker.
constexpr DWORD kConnectionTimeoutMs = 1000;
constexpr DWORD kTransactionTimeoutMs = 2000;

// Fetched with each cached search, so reading them afterwards needs no further cross-process call.
const PROPERTYID kCachedProperties[] = {
    UIA_ClassNamePropertyId,          UIA_AutomationIdPropertyId, UIA_BoundingRectanglePropertyId,
    UIA_NamePropertyId,               UIA_IsOffscreenPropertyId,  UIA_ControlTypePropertyId,
};

bool createIntCondition(IUIAutomation* automation, PROPERTYID property, int value, ComPtr<IUIAutomationCondition>& condition) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    const HRESULT hr = automation->CreatePropertyCondition(property, v, &condition);
    VariantClear(&v);
    return SUCCEEDED(hr) && condition;
}

bool createStringCondition(IUIAutomation* automation, PROPERTYID property, const wchar_t* value,
                           ComPtr<IUIAutomationCondition>& condition) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(value);
    // An allocation failure returns before any condition is made.
    if (!v.bstrVal) return false;
    const HRESULT hr = automation->CreatePropertyCondition(property, v, &condition);
    // The VARIANT is an in-parameter owned by the caller, so the string is freed here whether or
    // not the call succeeded.
    VariantClear(&v);
    return SUCCEEDED(hr) && condition;
}

// Only objects of the newer class answer IUIAutomation2, the interface that
// bounds calls into a provider that stopped answering.
bool createAutomation(ComPtr<IUIAutomation>& automation) {
    if (SUCCEEDED(CoCreateInstance(__uuidof(CUIAutomation8), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&automation))) &&
        automation) {
        return true;
    }
    // Drops anything the failed first attempt may have left before the older class is tried.
    automation.Reset();
    return SUCCEEDED(CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&automation))) &&
           automation;
}
}  // namespace

std::wstring bstrToString(BSTR value) {
    if (!value) return {};
    // SysStringLen, not a terminator, bounds the copy, so embedded nulls are kept.
    std::wstring text(value, SysStringLen(value));
    SysFreeString(value);
    return text;
}

bool makeCacheRequest(IUIAutomation* automation, bool withSubtree, ComPtr<IUIAutomationCacheRequest>& request) {
    // Cleared first, so a failed build leaves the request null rather than stale.
    request.Reset();
    ComPtr<IUIAutomationCacheRequest> made;
    if (FAILED(automation->CreateCacheRequest(&made)) || !made) return false;
    for (PROPERTYID property : kCachedProperties) {
        if (FAILED(made->AddProperty(property))) return false;
    }
    if (withSubtree) {
        // The text blocks of a tray button are not all in the control view,
        // and some stand below a wrapper element: the search brings each
        // button's whole subtree along, so no further call is needed.
        ComPtr<IUIAutomationCondition> rawView;
        if (FAILED(automation->get_RawViewCondition(&rawView)) || !rawView ||
            FAILED(made->put_TreeScope(static_cast<TreeScope>(TreeScope_Element | TreeScope_Descendants))) ||
            FAILED(made->put_TreeFilter(rawView.Get()))) {
            return false;
        }
    }
    // Only a fully configured request is handed out.
    request = std::move(made);
    return true;
}

bool UiaClient::openAutomation() {
    // A reopen starts from nothing, so parts from two automation objects are never mixed.
    release();
    if (openParts()) return true;
    // Nothing half-built stays: a pass never runs with a missing request or condition.
    release();
    return false;
}

bool UiaClient::openParts() {
    if (!createAutomation(automation)) return false;

    ComPtr<IUIAutomation2> automation2;
    // The timeouts are optional: an object of the older class lacks IUIAutomation2 and works
    // without them, and their results are not checked.
    if (SUCCEEDED(automation.As(&automation2)) && automation2) {
        automation2->put_ConnectionTimeout(kConnectionTimeoutMs);
        automation2->put_TransactionTimeout(kTransactionTimeoutMs);
    }
    automation2.Reset();

    // The primary taskbar needs each tray button's subtree; secondary taskbars need only the
    // matched elements.
    if (!makeCacheRequest(automation.Get(), true, primaryCacheRequest)) return false;
    if (!makeCacheRequest(automation.Get(), false, secondaryCacheRequest)) return false;

    ComPtr<IUIAutomationCondition> button;
    ComPtr<IUIAutomationCondition> trayIcon;
    ComPtr<IUIAutomationCondition> frameRepeater;
    // trayIconCondition matches buttons whose automation id is SystemTrayIcon;
    // taskbarItemCondition matches any button or the element with id TaskbarFrameRepeater.
    if (!createIntCondition(automation.Get(), UIA_ControlTypePropertyId, UIA_ButtonControlTypeId, button) ||
        !createStringCondition(automation.Get(), UIA_AutomationIdPropertyId, L"SystemTrayIcon", trayIcon) ||
        !createStringCondition(automation.Get(), UIA_AutomationIdPropertyId, L"TaskbarFrameRepeater", frameRepeater)) {
        return false;
    }
    return SUCCEEDED(automation->CreateAndCondition(button.Get(), trayIcon.Get(), &trayIconCondition)) &&
           trayIconCondition &&
           SUCCEEDED(automation->CreateOrCondition(button.Get(), frameRepeater.Get(), &taskbarItemCondition)) &&
           taskbarItemCondition;
}

void UiaClient::release() {
    trayIconCondition.Reset();
    taskbarItemCondition.Reset();
    primaryCacheRequest.Reset();
    secondaryCacheRequest.Reset();
    automation.Reset();
}
