/*
 * Implements the search conditions as COM objects that also derive from ConditionImpl. A pointer
 * handed back by a caller can therefore be turned into its implementation through ConditionOf and
 * evaluated with Matches against an ElementView. ConditionBase supplies reference counting and
 * QueryInterface for each concrete interface; the bool, property, AND/OR and NOT classes supply
 * Matches and the interface getters. Composite conditions keep two things per child: the COM
 * pointer, whose reference keeps the child alive, and the raw ConditionImpl pointer used for
 * evaluation. The factories refuse any condition that ConditionOf does not recognise.
 */
#include "tools/uia_double/conditions.h"

#include "tools/uia_double/properties.h"

namespace uiadouble {
namespace {

using Microsoft::WRL::ComPtr;

template <typename I>
class ConditionBase : public ConditionImpl, public I {
public:
    UIADOUBLE_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Answering kImplementationId with the ComObjectBase part (and a reference added) is what
        // lets ImplementationOf, and so ConditionOf, recognise these objects. Any other object
        // fails that query and is refused by the factories.
        if (riid == IID_IUnknown || riid == __uuidof(IUIAutomationCondition) || riid == __uuidof(I))
            return Hand(static_cast<I*>(this), out);
        if (riid == kImplementationId) {
            AddRef();
            *out = static_cast<ComObjectBase*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // ConditionImpl is not an interface, so the conversion goes through I, which derives from
    // IUIAutomationCondition.
    IUIAutomationCondition* AsCondition() override { return this; }
};

class BoolCondition : public ConditionBase<IUIAutomationBoolCondition> {
public:
    explicit BoolCondition(bool value) : value_(value) {}
    // The element is ignored: true matches every element, false matches none.
    bool Matches(const ElementView&) const override { return value_; }
    HRESULT STDMETHODCALLTYPE get_BooleanValue(BOOL* value) override {
        if (!value) return E_POINTER;
        *value = value_;
        return S_OK;
    }

private:
    bool value_;
};

class PropertyCondition : public ConditionBase<IUIAutomationPropertyCondition> {
public:
    PropertyCondition(PROPERTYID id, PropertyConditionFlags flags) : id_(id), flags_(flags) { VariantInit(&value_); }
    ~PropertyCondition() override { VariantClear(&value_); }
    // Must succeed before the condition is used; on failure the factory releases the object.
    HRESULT Init(const VARIANT& value) { return CopyValue(&value_, value); }

    bool Matches(const ElementView& view) const override {
        VARIANT current;
        VariantInit(&current);
        // A property that cannot be read makes the condition not match rather than fail the
        // search.
        if (FAILED(GetPropertyValue(view, id_, &current))) return false;
        // Case is ignored only when the IgnoreCase bit is set, and the factory allows that bit
        // only with a string value.
        const bool equal = PropertyValuesEqual(current, value_, flags_ & PropertyConditionFlags_IgnoreCase);
        // The reserved values are static objects; VariantClear's Release on
        // them is harmless.
        VariantClear(&current);
        return equal;
    }
    HRESULT STDMETHODCALLTYPE get_PropertyId(PROPERTYID* id) override {
        if (!id) return E_POINTER;
        *id = id_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PropertyValue(VARIANT* value) override {
        if (!value) return E_POINTER;
        return CopyValue(value, value_);
    }
    HRESULT STDMETHODCALLTYPE get_PropertyConditionFlags(PropertyConditionFlags* flags) override {
        if (!flags) return E_POINTER;
        *flags = flags_;
        return S_OK;
    }

private:
    PROPERTYID id_;
    PropertyConditionFlags flags_;
    VARIANT value_;
};

// kAll selects the operator: true for AND, false for OR.
template <typename I, bool kAll>
class CombinedCondition : public ConditionBase<I> {
public:
    void Add(IUIAutomationCondition* condition, ConditionImpl* impl) {
        children_.emplace_back(condition);
        impls_.push_back(impl);
    }
    bool Matches(const ElementView& view) const override {
        for (const ConditionImpl* child : impls_) {
            // Stops at the first child that decides the result: for AND the first false, for OR
            // the first true. Example: OR over children giving false then true returns true at the
            // second child without evaluating later ones; AND over true then false returns false
            // at the second.
            if (child->Matches(view) != kAll) return !kAll;
        }
        // No child decided the result: AND gives true, OR gives false. Combine never builds a
        // condition with no children.
        return kAll;
    }
    HRESULT STDMETHODCALLTYPE get_ChildCount(int* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<int>(children_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetChildrenAsNativeArray(IUIAutomationCondition*** array, int* count) override {
        if (!array || !count) return E_POINTER;
        *array = static_cast<IUIAutomationCondition**>(
            CoTaskMemAlloc(sizeof(IUIAutomationCondition*) * (children_.size() ? children_.size() : 1)));
        if (!*array) return E_OUTOFMEMORY;
        for (size_t i = 0; i < children_.size(); ++i) {
            (*array)[i] = children_[i].Get();
            (*array)[i]->AddRef();
        }
        *count = static_cast<int>(children_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** array) override {
        if (!array) return E_POINTER;
        *array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(children_.size()));
        if (!*array) return E_OUTOFMEMORY;
        for (LONG i = 0; i < static_cast<LONG>(children_.size()); ++i)
            SafeArrayPutElement(*array, &i, children_[static_cast<size_t>(i)].Get());
        return S_OK;
    }

private:
    // Parallel to impls_: entry i holds the reference that keeps impls_[i] alive.
    std::vector<ComPtr<IUIAutomationCondition>> children_;
    std::vector<ConditionImpl*> impls_;
};

class NotCondition : public ConditionBase<IUIAutomationNotCondition> {
public:
    // child_ holds a reference to the child, which keeps impl_ valid for as long as this object
    // lives.
    NotCondition(IUIAutomationCondition* child, ConditionImpl* impl) : child_(child), impl_(impl) {}
    bool Matches(const ElementView& view) const override { return !impl_->Matches(view); }
    HRESULT STDMETHODCALLTYPE GetChild(IUIAutomationCondition** condition) override {
        if (!condition) return E_POINTER;
        return Hand(child_.Get(), reinterpret_cast<void**>(condition));
    }

private:
    ComPtr<IUIAutomationCondition> child_;
    ConditionImpl* impl_;
};

template <typename Combined>
HRESULT Combine(IUIAutomationCondition* const* conditions, int count, IUIAutomationCondition** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Every condition is checked before anything is allocated, so a bad entry leaves *out null and
    // nothing to free.
    if (!conditions || count <= 0) return E_INVALIDARG;
    for (int i = 0; i < count; ++i) {
        if (!ConditionOf(conditions[i])) return E_INVALIDARG;
    }
    auto* combined = new Combined();
    // ConditionOf adds no reference; Add stores the COM pointer, whose reference keeps the
    // implementation alive.
    for (int i = 0; i < count; ++i) combined->Add(conditions[i], ConditionOf(conditions[i]));
    *out = combined;
    return S_OK;
}

}  // namespace

ConditionImpl* ConditionOf(IUIAutomationCondition* condition) { return ImplementationOf<ConditionImpl>(condition); }

HRESULT CreateBoolCondition(bool value, IUIAutomationCondition** out) {
    if (!out) return E_POINTER;
    *out = new BoolCondition(value);
    return S_OK;
}

HRESULT CreatePropertyCondition(PROPERTYID id, const VARIANT& value, PropertyConditionFlags flags,
                                IUIAutomationCondition** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsPropertyId(id)) return E_INVALIDARG;
    const VARTYPE expected = PropertyVarType(id);
    // VT_EMPTY from PropertyVarType means the property takes any value type. Otherwise the types
    // must match exactly; for example, a VT_I4 value for a VT_BSTR property is refused.
    if (expected != VT_EMPTY && value.vt != expected) return E_INVALIDARG;
    // Case folding applies only to strings, so IgnoreCase with, say, a VT_I4 value is refused.
    if ((flags & PropertyConditionFlags_IgnoreCase) && value.vt != VT_BSTR) return E_INVALIDARG;
    auto* condition = new PropertyCondition(id, flags);
    const HRESULT hr = condition->Init(value);
    if (FAILED(hr)) {
        // Drops the only reference, which deletes the half-built condition.
        condition->Release();
        return hr;
    }
    *out = condition;
    return S_OK;
}

HRESULT CreateAndCondition(IUIAutomationCondition* const* conditions, int count, IUIAutomationCondition** out) {
    return Combine<CombinedCondition<IUIAutomationAndCondition, true>>(conditions, count, out);
}

HRESULT CreateOrCondition(IUIAutomationCondition* const* conditions, int count, IUIAutomationCondition** out) {
    return Combine<CombinedCondition<IUIAutomationOrCondition, false>>(conditions, count, out);
}

HRESULT CreateNotCondition(IUIAutomationCondition* condition, IUIAutomationCondition** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ConditionImpl* impl = ConditionOf(condition);
    if (!impl) return E_INVALIDARG;
    *out = new NotCondition(condition, impl);
    return S_OK;
}

HRESULT ConditionsFromSafeArray(SAFEARRAY* array, std::vector<IUIAutomationCondition*>& out,
                                std::vector<ComPtr<IUIAutomationCondition>>& owners) {
    VARTYPE type = VT_EMPTY;
    // Only arrays whose element type is VT_UNKNOWN are accepted.
    if (!array || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_UNKNOWN) return E_INVALIDARG;
    // These defaults describe an empty array and stand for any bound query that fails.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        IUnknown* unknown = nullptr;
        // SafeArrayGetElement hands back its own reference, which is released once the condition
        // interface has been queried.
        if (FAILED(SafeArrayGetElement(array, &i, &unknown)) || !unknown) return E_INVALIDARG;
        ComPtr<IUIAutomationCondition> condition;
        const HRESULT hr = unknown->QueryInterface(__uuidof(IUIAutomationCondition),
                                                   reinterpret_cast<void**>(condition.GetAddressOf()));
        unknown->Release();
        // Entries pushed before a failing element stay in out and owners.
        if (FAILED(hr)) return E_INVALIDARG;
        out.push_back(condition.Get());
        // out holds raw pointers kept alive only by owners, so the caller must keep owners while
        // it uses out.
        owners.push_back(condition);
    }
    return S_OK;
}

}  // namespace uiadouble
