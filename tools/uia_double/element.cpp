/*
 * Implements the automation element and the element array that finds hand back. An element is a
 * key (window handle and model uid) into the live tree, plus a snapshot that Make builds from a
 * CachePlan: cached property values, cached pattern objects and, recursively, cached child
 * elements. Current getters go through Live, which records the call and enters the live tree; they
 * then Locate the key afresh and read the model. Cached getters only record the call and read the
 * snapshot. Find and BuildUpdatedCache build new elements with Make, each with its own snapshot,
 * and the typed getters turn VARIANTs into plain types with Convert.
 */
#include "tools/uia_double/element.h"

#include "tools/uia_double/uia_errors.h"

#include "tools/uia_double/properties.h"
#include "tools/uia_double/text_pattern.h"
#include "tools/uia_double/tree_view.h"

namespace uiadouble {
namespace {

using fakeshell::Call;
using Microsoft::WRL::ComPtr;

// Typed results of the property getters. The variant's contents move into
// the result; a value of another type reads as the type's default.
void Convert(VARIANT& v, BSTR* out) {
    // Ownership of the string moves to *out; clearing the type keeps the later VariantClear from
    // freeing it. Any other type yields a new empty string.
    if (v.vt == VT_BSTR) {
        *out = v.bstrVal;
        v.vt = VT_EMPTY;
    } else {
        *out = SysAllocString(L"");
    }
}
// int serves int, CONTROLTYPEID and BOOL alike.
void Convert(VARIANT& v, int* out) {
    // A VT_BOOL reads as 1 or 0, e.g. VARIANT_TRUE (-1) gives 1. Anything that is neither VT_BOOL
    // nor VT_I4 gives 0.
    if (v.vt == VT_BOOL) *out = v.boolVal != VARIANT_FALSE;
    else *out = v.vt == VT_I4 ? v.lVal : 0;
}
// The window handle travels as a 32-bit VT_I4 and is widened back through intptr_t; any other type
// gives null.
void Convert(VARIANT& v, UIA_HWND* out) {
    *out = v.vt == VT_I4 ? reinterpret_cast<UIA_HWND>(static_cast<intptr_t>(v.lVal)) : nullptr;
}
void Convert(VARIANT& v, OrientationType* out) {
    *out = static_cast<OrientationType>(v.vt == VT_I4 ? v.lVal : 0);
}
// The rectangle starts zeroed before VariantToRect fills it.
void Convert(VARIANT& v, RECT* out) {
    *out = RECT{};
    VariantToRect(v, *out);
}

// Same rule as CacheRequest::put_TreeScope: a non-empty combination of element, children and
// descendants.
bool ValidSearchScope(TreeScope scope) {
    const int allowed = TreeScope_Element | TreeScope_Children | TreeScope_Descendants;
    return scope != 0 && !(scope & ~allowed);
}

}  // namespace

Element::~Element() {
    // Each cached VARIANT is owned by the element and released with it.
    for (auto& property : cachedProperties_) VariantClear(&property.second);
}

ComPtr<Element> Element::Make(const std::shared_ptr<Session>& session, const Located& context,
                              const fakeshell::Element& model, const CachePlan& plan, int level) {
    // mingw-w64's ComPtr::Attach adds a reference; take the new object's
    // only reference through the address instead.
    ComPtr<Element> element;
    *element.GetAddressOf() = new Element(session, ElementKey{context.hwnd, model.uid});
    // Every element built is counted, including each cached child built by the recursion below.
    LiveTree::Instance().Record(context.hwnd, Call::ElementServed);
    // AutomationElementMode_None makes every live call on this element fail through Live.
    element->cachedOnly_ = plan.mode == AutomationElementMode_None;
    const ElementView view = ViewAt(context, model);
    // At the top (level 0) the element's own values are cached only when the scope includes
    // TreeScope_Element. Cached children and descendants always cache theirs.
    if (level > 0 || (plan.scope & TreeScope_Element)) {
        for (PROPERTYID id : plan.properties) {
            VARIANT value;
            // A property that cannot be read is left out, so CachedValue later answers
            // E_INVALIDARG for it.
            if (FAILED(GetPropertyValue(view, id, &value))) continue;
            element->cachedProperties_.emplace_back(id, value);
        }
        for (PATTERNID id : plan.patterns) {
            ComPtr<IUnknown> pattern;
            if (id == kTextPatternId && model.hasText) CreateTextPattern(session, element->key_, &pattern);
            // The id is stored even when no pattern object exists, so GetCachedPattern answers
            // S_OK with null rather than E_INVALIDARG.
            element->cachedPatterns_.emplace_back(id, pattern);
        }
    }
    // Children hang from the top element when the scope has Children or Descendants, but from
    // deeper ones only with Descendants. Example: scope Element|Children caches the top and its
    // children, each child with childrenCached_ false; Subtree recurses to the leaves.
    const int childScope = level == 0 ? (TreeScope_Children | TreeScope_Descendants) : TreeScope_Descendants;
    if (plan.scope & childScope) {
        element->childrenCached_ = true;
        std::vector<const fakeshell::Element*> children;
        // Only children that pass the plan's tree filter are cached.
        ViewChildren(context, model, plan.filterImpl, children);
        for (const fakeshell::Element* child : children)
            element->cachedChildren_.push_back(Make(session, context, *child, plan, level + 1));
    }
    return element;
}

HRESULT Element::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == __uuidof(IUIAutomationElement))
        return Hand(static_cast<IUIAutomationElement*>(this), out);
    if (riid == kImplementationId) {
        AddRef();
        *out = static_cast<ComObjectBase*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT Element::GetRuntimeId(SAFEARRAY** runtimeId) {
    if (!runtimeId) return E_POINTER;
    *runtimeId = nullptr;
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = CurrentValue(UIA_RuntimeIdPropertyId, &value);
    if (FAILED(hr)) return hr;
    *runtimeId = value.parray;
    // The runtime id is read live like any current property, and its SAFEARRAY passes to the
    // caller.
    return S_OK;
}

HRESULT Element::Live(Call call, uint32_t operations) {
    // Counted like any call, then refused: the element has only its cache.
    if (cachedOnly_) {
        // An injected failure takes precedence over kInvalidOperation.
        const HRESULT injected = LiveTree::Instance().Record(key_.hwnd, call);
        return FAILED(injected) ? injected : kInvalidOperation;
    }
    return LiveTree::Instance().Enter(*session_, key_.hwnd, call, operations, key_.uid);
}

HRESULT Element::Find(TreeScope scope, IUIAutomationCondition* condition, IUIAutomationCacheRequest* request,
                      bool first, Call call, IUIAutomationElement** one, IUIAutomationElementArray** all) {
    // Only the output the finder uses must be non-null.
    if (first ? !one : !all) return E_POINTER;
    if (one) *one = nullptr;
    if (all) *all = nullptr;
    ConditionImpl* test = ConditionOf(condition);
    // Without a cache request the search and the cache follow the control
    // view; with one, the request's tree filter.
    CachePlan plan = DefaultPlan();
    // A null or foreign condition, a scope outside element/children/descendants, or a foreign
    // cache request is refused before the call is recorded. On success, PlanOf overwrites the
    // default plan with a copy of the request's plan.
    if (!test || !ValidSearchScope(scope) || (request && !PlanOf(request, plan))) return E_INVALIDARG;
    // Records the call and refuses it for a cached-only element or an injected failure; otherwise
    // it enters the live tree.
    HRESULT hr = Live(call, fakeshell::kOpSearch);
    if (FAILED(hr)) return hr;
    Located located;
    // The key is resolved against the tree as it is now, not as it was when this element was made.
    hr = LiveTree::Instance().Locate(key_, located);
    if (FAILED(hr)) return hr;
    std::vector<const fakeshell::Element*> matches;
    Search(located, scope, *test, plan.filterImpl, matches);
    if (first) {
        // The found element is built at level 0, so the plan's scope counts from that element.
        if (!matches.empty()) *one = Make(session_, located, *matches.front(), plan, 0).Detach();
        return S_OK;
    }
    // No match: S_OK and no array, as documented for both finders.
    if (matches.empty()) return S_OK;
    std::vector<ComPtr<IUIAutomationElement>> elements;
    for (const fakeshell::Element* match : matches) elements.emplace_back(Make(session_, located, *match, plan, 0));
    *all = new ElementArray(std::move(elements));
    return S_OK;
}

HRESULT Element::FindFirst(TreeScope scope, IUIAutomationCondition* condition, IUIAutomationElement** found) {
    return Find(scope, condition, nullptr, true, Call::FindFirst, found, nullptr);
}

HRESULT Element::FindAll(TreeScope scope, IUIAutomationCondition* condition, IUIAutomationElementArray** found) {
    return Find(scope, condition, nullptr, false, Call::FindAll, nullptr, found);
}

HRESULT Element::FindFirstBuildCache(TreeScope scope, IUIAutomationCondition* condition,
                                     IUIAutomationCacheRequest* cacheRequest, IUIAutomationElement** found) {
    // These finders need a request; Find itself would fall back to the default plan for null.
    if (!cacheRequest) return E_INVALIDARG;
    return Find(scope, condition, cacheRequest, true, Call::FindFirstBuildCache, found, nullptr);
}

HRESULT Element::FindAllBuildCache(TreeScope scope, IUIAutomationCondition* condition,
                                   IUIAutomationCacheRequest* cacheRequest, IUIAutomationElementArray** found) {
    if (!cacheRequest) return E_INVALIDARG;
    return Find(scope, condition, cacheRequest, false, Call::FindAllBuildCache, nullptr, found);
}

HRESULT Element::BuildUpdatedCache(IUIAutomationCacheRequest* cacheRequest, IUIAutomationElement** updatedElement) {
    if (!updatedElement) return E_POINTER;
    *updatedElement = nullptr;
    CachePlan plan;
    if (!PlanOf(cacheRequest, plan)) return E_INVALIDARG;
    // The result is a new element for the same key with a fresh snapshot; this element's cache is
    // unchanged.
    HRESULT hr = Live(Call::BuildUpdatedCache, fakeshell::kOpSearch);
    if (FAILED(hr)) return hr;
    Located located;
    hr = LiveTree::Instance().Locate(key_, located);
    if (FAILED(hr)) return hr;
    *updatedElement = Make(session_, located, located.element(), plan, 0).Detach();
    return S_OK;
}

HRESULT Element::CurrentValue(PROPERTYID id, VARIANT* out) {
    VariantInit(out);
    if (!IsPropertyId(id)) return E_INVALIDARG;
    // Passes Live first and then EnterProperty for the specific id; either one can refuse the
    // read.
    HRESULT hr = Live(Call::CurrentProperty, fakeshell::kOpProperty);
    if (FAILED(hr)) return hr;
    hr = LiveTree::Instance().EnterProperty(*session_, key_.hwnd, id);
    if (FAILED(hr)) return hr;
    Located located;
    hr = LiveTree::Instance().Locate(key_, located);
    if (FAILED(hr)) return hr;
    return GetPropertyValue(ViewOf(located), id, out);
}

HRESULT Element::CachedValue(PROPERTYID id, VARIANT* out) {
    VariantInit(out);
    // The read is recorded before the lookup, so it counts even when the property was not cached.
    const HRESULT injected = LiveTree::Instance().Record(key_.hwnd, Call::CachedProperty);
    if (FAILED(injected)) return injected;
    for (const auto& property : cachedProperties_) {
        // A copy is returned; the cached value stays with the element.
        if (property.first == id) return CopyValue(out, property.second);
    }
    // As UI Automation does for a property the cache request did not ask for.
    return E_INVALIDARG;
}

template <typename T>
HRESULT Element::Current(PROPERTYID id, T* out) {
    if (!out) return E_POINTER;
    VARIANT value;
    const HRESULT hr = CurrentValue(id, &value);
    if (FAILED(hr)) return hr;
    // Convert may move a string out of the VARIANT; VariantClear then releases only what remains.
    Convert(value, out);
    VariantClear(&value);
    return S_OK;
}

template <typename T>
HRESULT Element::Cached(PROPERTYID id, T* out) {
    if (!out) return E_POINTER;
    VARIANT value;
    const HRESULT hr = CachedValue(id, &value);
    if (FAILED(hr)) return hr;
    Convert(value, out);
    VariantClear(&value);
    return S_OK;
}

HRESULT Element::GetCurrentPropertyValue(PROPERTYID propertyId, VARIANT* retVal) {
    if (!retVal) return E_POINTER;
    return CurrentValue(propertyId, retVal);
}

// The BOOL flag is ignored; the call behaves as GetCurrentPropertyValue.
HRESULT Element::GetCurrentPropertyValueEx(PROPERTYID propertyId, BOOL, VARIANT* retVal) {
    return GetCurrentPropertyValue(propertyId, retVal);
}

HRESULT Element::GetCachedPropertyValue(PROPERTYID propertyId, VARIANT* retVal) {
    if (!retVal) return E_POINTER;
    return CachedValue(propertyId, retVal);
}

HRESULT Element::GetCachedPropertyValueEx(PROPERTYID propertyId, BOOL, VARIANT* retVal) {
    return GetCachedPropertyValue(propertyId, retVal);
}

HRESULT Element::GetCurrentPattern(PATTERNID patternId, IUnknown** patternObject) {
    if (!patternObject) return E_POINTER;
    *patternObject = nullptr;
    if (patternId < kFirstPatternId || patternId > kLastPatternId) return E_INVALIDARG;
    HRESULT hr = Live(Call::GetCurrentPattern, fakeshell::kOpPattern);
    if (FAILED(hr)) return hr;
    Located located;
    hr = LiveTree::Instance().Locate(key_, located);
    if (FAILED(hr)) return hr;
    // An element without the pattern gives S_OK and no object.
    if (patternId != kTextPatternId || !located.element().hasText) return S_OK;
    // Only the text pattern exists, and each call builds a new pattern object for this element's
    // key.
    return CreateTextPattern(session_, key_, patternObject);
}

HRESULT Element::GetCurrentPatternAs(PATTERNID patternId, REFIID riid, void** patternObject) {
    if (!patternObject) return E_POINTER;
    *patternObject = nullptr;
    ComPtr<IUnknown> pattern;
    const HRESULT hr = GetCurrentPattern(patternId, &pattern);
    // An absent pattern returns S_OK with null, not E_NOINTERFACE.
    if (FAILED(hr) || !pattern) return hr;
    return pattern->QueryInterface(riid, patternObject);
}

HRESULT Element::GetCachedPattern(PATTERNID patternId, IUnknown** patternObject) {
    if (!patternObject) return E_POINTER;
    *patternObject = nullptr;
    // A requested and present pattern gives a new reference; requested but absent gives S_OK and
    // null; never requested gives E_INVALIDARG.
    for (const auto& pattern : cachedPatterns_) {
        if (pattern.first != patternId) continue;
        if (pattern.second) return Hand(pattern.second.Get(), reinterpret_cast<void**>(patternObject));
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT Element::GetCachedPatternAs(PATTERNID patternId, REFIID riid, void** patternObject) {
    if (!patternObject) return E_POINTER;
    *patternObject = nullptr;
    ComPtr<IUnknown> pattern;
    const HRESULT hr = GetCachedPattern(patternId, &pattern);
    if (FAILED(hr) || !pattern) return hr;
    return pattern->QueryInterface(riid, patternObject);
}

HRESULT Element::GetCachedChildren(IUIAutomationElementArray** children) {
    if (!children) return E_POINTER;
    *children = nullptr;
    const HRESULT injected = LiveTree::Instance().Record(key_.hwnd, Call::GetCachedChildren);
    if (FAILED(injected)) return injected;
    // Children not asked for at this level cannot be read; children asked for
    // but absent read as no array at all.
    if (!childrenCached_) return E_INVALIDARG;
    if (cachedChildren_.empty()) return S_OK;
    *children = new ElementArray(cachedChildren_);
    return S_OK;
}

HRESULT ElementArray::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == __uuidof(IUIAutomationElementArray))
        return Hand(static_cast<IUIAutomationElementArray*>(this), out);
    // There is no kImplementationId answer here, so ImplementationOf does not recognise an array.
    return E_NOINTERFACE;
}

HRESULT ElementArray::get_Length(int* length) {
    if (!length) return E_POINTER;
    *length = static_cast<int>(elements_.size());
    return S_OK;
}

HRESULT ElementArray::GetElement(int index, IUIAutomationElement** element) {
    if (!element) return E_POINTER;
    *element = nullptr;
    // The index must lie in [0, length).
    if (index < 0 || static_cast<size_t>(index) >= elements_.size()) return E_INVALIDARG;
    return Hand(elements_[static_cast<size_t>(index)].Get(), reinterpret_cast<void**>(element));
}

// Null when the pointer is not one of this double's elements; no reference is added.
Element* ElementOf(IUIAutomationElement* element) { return ImplementationOf<Element>(element); }

}  // namespace uiadouble
