#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <wrl/client.h>

#include <vector>

#include "tools/uia_double/com_object.h"
#include "tools/uia_double/conditions.h"

namespace uiadouble {

// What a cache request asks for, copied when a cache is built so later
// changes to the request do not touch caches already built.
struct CachePlan {
    std::vector<PROPERTYID> properties;
    std::vector<PATTERNID> patterns;
    TreeScope scope = TreeScope_Element;
    Microsoft::WRL::ComPtr<IUIAutomationCondition> filter;
    ConditionImpl* filterImpl = nullptr;
    AutomationElementMode mode = AutomationElementMode_Full;
};

// Cache request. A new one caches the runtime id only, for the element
// itself, with the control view as its tree filter.
class CacheRequest : public ComObjectBase, public IUIAutomationCacheRequest {
public:
    explicit CacheRequest(CachePlan plan) : plan_(std::move(plan)) {}
    static HRESULT Create(IUIAutomationCacheRequest** out);
    const CachePlan& plan() const { return plan_; }

    UIADOUBLE_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE AddProperty(PROPERTYID propertyId) override;
    HRESULT STDMETHODCALLTYPE AddPattern(PATTERNID patternId) override;
    HRESULT STDMETHODCALLTYPE Clone(IUIAutomationCacheRequest** clonedRequest) override;
    HRESULT STDMETHODCALLTYPE get_TreeScope(TreeScope* scope) override;
    HRESULT STDMETHODCALLTYPE put_TreeScope(TreeScope scope) override;
    HRESULT STDMETHODCALLTYPE get_TreeFilter(IUIAutomationCondition** filter) override;
    HRESULT STDMETHODCALLTYPE put_TreeFilter(IUIAutomationCondition* filter) override;
    HRESULT STDMETHODCALLTYPE get_AutomationElementMode(AutomationElementMode* mode) override;
    HRESULT STDMETHODCALLTYPE put_AutomationElementMode(AutomationElementMode mode) override;

private:
    CachePlan plan_;
};

// The plan behind a cache request pointer; false when it is not ours.
bool PlanOf(IUIAutomationCacheRequest* request, CachePlan& out);
// What finds without a cache request cache: the runtime id of the element.
CachePlan DefaultPlan();

// The view conditions of UI Automation: raw (true), control (NOT
// IsControlElement = false), content (NOT IsContentElement = false).
HRESULT CreateRawViewCondition(IUIAutomationCondition** out);
HRESULT CreateControlViewCondition(IUIAutomationCondition** out);
HRESULT CreateContentViewCondition(IUIAutomationCondition** out);

}  // namespace uiadouble
