/*
 * Implements the cache request object, which keeps everything a caller sets (properties, patterns,
 * tree scope, tree filter and element mode) in one CachePlan. DefaultPlan builds the plan that a
 * new request starts with and that finds use when no request is given. PlanOf copies the plan out
 * of a request, so cache building works on a snapshot. The filter is kept twice: as the COM
 * pointer that get_TreeFilter hands back, and as the ConditionImpl that evaluation uses. The
 * pointer's reference keeps the impl alive, so both are always set together.
 */
#include "tools/uia_double/cache_request.h"

#include <algorithm>

#include "tools/uia_double/properties.h"

namespace uiadouble {
namespace {

using Microsoft::WRL::ComPtr;

// Builds NOT (id == false), so an element matches unless it reads false for the property. An
// element whose value cannot be read also matches, because the inner property condition does not
// match on a read error.
HRESULT CreateViewCondition(PROPERTYID id, IUIAutomationCondition** out) {
    VARIANT value;
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_FALSE;
    ComPtr<IUIAutomationCondition> isFalse;
    HRESULT hr = CreatePropertyCondition(id, value, PropertyConditionFlags_None, &isFalse);
    if (FAILED(hr)) return hr;
    return CreateNotCondition(isFalse.Get(), out);
}

}  // namespace

HRESULT CreateRawViewCondition(IUIAutomationCondition** out) { return CreateBoolCondition(true, out); }

HRESULT CreateControlViewCondition(IUIAutomationCondition** out) {
    return CreateViewCondition(UIA_IsControlElementPropertyId, out);
}

HRESULT CreateContentViewCondition(IUIAutomationCondition** out) {
    return CreateViewCondition(UIA_IsContentElementPropertyId, out);
}

CachePlan DefaultPlan() {
    CachePlan plan;
    plan.properties.push_back(UIA_RuntimeIdPropertyId);
    // If the control view condition cannot be built, filterImpl stays null and the plan carries no
    // tree filter.
    if (SUCCEEDED(CreateControlViewCondition(&plan.filter))) plan.filterImpl = ConditionOf(plan.filter.Get());
    return plan;
}

// The new object starts with its single reference, which passes to the caller.
HRESULT CacheRequest::Create(IUIAutomationCacheRequest** out) {
    if (!out) return E_POINTER;
    *out = new CacheRequest(DefaultPlan());
    return S_OK;
}

HRESULT CacheRequest::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == __uuidof(IUIAutomationCacheRequest))
        return Hand(static_cast<IUIAutomationCacheRequest*>(this), out);
    if (riid == kImplementationId) {
        AddRef();
        *out = static_cast<ComObjectBase*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CacheRequest::AddProperty(PROPERTYID propertyId) {
    if (!IsPropertyId(propertyId)) return E_INVALIDARG;
    // A property already present is not added again, so the cache holds each id once.
    if (std::find(plan_.properties.begin(), plan_.properties.end(), propertyId) == plan_.properties.end())
        plan_.properties.push_back(propertyId);
    return S_OK;
}

HRESULT CacheRequest::AddPattern(PATTERNID patternId) {
    if (patternId < kFirstPatternId || patternId > kLastPatternId) return E_INVALIDARG;
    if (std::find(plan_.patterns.begin(), plan_.patterns.end(), patternId) == plan_.patterns.end())
        plan_.patterns.push_back(patternId);
    return S_OK;
}

HRESULT CacheRequest::Clone(IUIAutomationCacheRequest** clonedRequest) {
    if (!clonedRequest) return E_POINTER;
    *clonedRequest = new CacheRequest(plan_);
    return S_OK;
}

HRESULT CacheRequest::get_TreeScope(TreeScope* scope) {
    if (!scope) return E_POINTER;
    *scope = plan_.scope;
    return S_OK;
}

HRESULT CacheRequest::put_TreeScope(TreeScope scope) {
    // Caching reaches down only: element, children, descendants.
    const int allowed = TreeScope_Element | TreeScope_Children | TreeScope_Descendants;
    // Zero and any bit outside the three are refused; TreeScope_Subtree, being those three bits
    // together, is accepted.
    if (scope == 0 || (scope & ~allowed)) return E_INVALIDARG;
    plan_.scope = scope;
    return S_OK;
}

HRESULT CacheRequest::get_TreeFilter(IUIAutomationCondition** filter) {
    if (!filter) return E_POINTER;
    return Hand(plan_.filter.Get(), reinterpret_cast<void**>(filter));
}

HRESULT CacheRequest::put_TreeFilter(IUIAutomationCondition* filter) {
    ConditionImpl* impl = ConditionOf(filter);
    if (!impl) return E_INVALIDARG;
    plan_.filter = filter;
    plan_.filterImpl = impl;
    return S_OK;
}

HRESULT CacheRequest::get_AutomationElementMode(AutomationElementMode* mode) {
    if (!mode) return E_POINTER;
    *mode = plan_.mode;
    return S_OK;
}

HRESULT CacheRequest::put_AutomationElementMode(AutomationElementMode mode) {
    if (mode != AutomationElementMode_None && mode != AutomationElementMode_Full) return E_INVALIDARG;
    plan_.mode = mode;
    return S_OK;
}

bool PlanOf(IUIAutomationCacheRequest* request, CachePlan& out) {
    CacheRequest* impl = ImplementationOf<CacheRequest>(request);
    if (!impl) return false;
    out = impl->plan();
    return true;
}

}  // namespace uiadouble
