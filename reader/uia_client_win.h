#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <wrl/client.h>

#include <string>

// The reader worker's UI Automation client: the automation object and the two
// cache requests and two conditions that every pass reuses, so that each
// taskbar costs one cross-process search. Worker thread only.
struct UiaClient {
    UiaClient() = default;
    ~UiaClient() { release(); }
    UiaClient(const UiaClient&) = delete;
    UiaClient& operator=(const UiaClient&) = delete;

    // All parts or, on failure, none of them.
    bool openAutomation();
    // The combined conditions first and the automation object last.
    void release();

    Microsoft::WRL::ComPtr<IUIAutomation> automation;
    Microsoft::WRL::ComPtr<IUIAutomationCacheRequest> primaryCacheRequest;
    Microsoft::WRL::ComPtr<IUIAutomationCacheRequest> secondaryCacheRequest;
    Microsoft::WRL::ComPtr<IUIAutomationCondition> trayIconCondition;
    Microsoft::WRL::ComPtr<IUIAutomationCondition> taskbarItemCondition;

private:
    bool openParts();
};

// withSubtree: element and its raw-view subtree (the primary taskbar's tray
// buttons with their text blocks, also those below a wrapper); otherwise the
// element alone.
bool makeCacheRequest(IUIAutomation* automation, bool withSubtree,
                      Microsoft::WRL::ComPtr<IUIAutomationCacheRequest>& request);

// Takes ownership of value and frees it; null reads as empty.
std::wstring bstrToString(BSTR value);
