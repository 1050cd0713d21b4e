/*
 * Implements the double's automation object, the entry point through which a reader of the fake
 * desktop gets elements, tree walkers, conditions and cache requests. ElementFor turns a window
 * handle into an element of the live tree: it enters the tree as an ElementFromHandle call, maps a
 * taskbar's window to its root node and locates that node before wrapping it. Most factory methods
 * first record their call with the LiveTree, which may return a failure instead. The rest convert
 * values or read and write the focus and time-out settings kept in the session.
 */
#include "tools/uia_double/automation.h"

#include "tools/uia_double/uia_errors.h"
#include <wrl/client.h>

#include <vector>

#include "tools/uia_double/cache_request.h"
#include "tools/uia_double/conditions.h"
#include "tools/uia_double/element.h"
#include "tools/uia_double/properties.h"
#include "tools/uia_double/tree_walker.h"

namespace uiadouble {
namespace {

using Microsoft::WRL::ComPtr;

// Builds a view walker from a fresh condition made by makeCondition. The walker is cleared first,
// so a failing condition leaves it null. The local ComPtr drops its own reference to the condition
// on return. The walker gets the same session as the automation object.
HRESULT WalkerFor(const std::shared_ptr<Session>& session, HRESULT (*makeCondition)(IUIAutomationCondition**),
                  IUIAutomationTreeWalker** walker) {
    if (!walker) return E_POINTER;
    *walker = nullptr;
    ComPtr<IUIAutomationCondition> condition;
    const HRESULT hr = makeCondition(&condition);
    if (FAILED(hr)) return hr;
    return uiadouble::CreateTreeWalker(session, condition.Get(), walker);
}

// Counts a call of the automation object and gives the failure a test asked
// for, clearing the out pointer then.
template <typename T>
HRESULT Refused(fakeshell::Call call, T** out) {
    // Record gets 0 in place of a window here. Only a failing result clears the out pointer; on
    // success the caller goes on and fills the pointer itself.
    const HRESULT hr = LiveTree::Instance().Record(0, call);
    if (FAILED(hr) && out) *out = nullptr;
    return hr;
}

}  // namespace

// IUnknown and IUIAutomation are both handed out through the IUIAutomation base, so they give one
// pointer. IUIAutomation2 is answered only when version8_ is set. Anything else gives
// E_NOINTERFACE with out left null.
HRESULT Automation::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == __uuidof(IUIAutomation)) return Hand(static_cast<IUIAutomation*>(this), out);
    if (version8_ && riid == __uuidof(IUIAutomation2)) return Hand(static_cast<IUIAutomation2*>(this), out);
    return E_NOINTERFACE;
}

// Two elements are the same when their keys match, so separate element objects for one node
// compare equal. An argument that is not one of the double's elements gives E_INVALIDARG, and
// areSame is then left unwritten.
HRESULT Automation::CompareElements(IUIAutomationElement* el1, IUIAutomationElement* el2, BOOL* areSame) {
    if (!areSame) return E_POINTER;
    Element* a = ElementOf(el1);
    Element* b = ElementOf(el2);
    if (!a || !b) return E_INVALIDARG;
    *areSame = a->key() == b->key();
    return S_OK;
}

// The caller's arrays are wrapped in VARIANTs that only borrow them. The VARIANTs are never
// cleared, so ownership stays with the caller. The comparison goes through the same
// PropertyValuesEqual used for VT_I4 array values.
HRESULT Automation::CompareRuntimeIds(SAFEARRAY* runtimeId1, SAFEARRAY* runtimeId2, BOOL* areSame) {
    if (!areSame) return E_POINTER;
    if (!runtimeId1 || !runtimeId2) return E_INVALIDARG;
    VARIANT a, b;
    a.vt = b.vt = VT_I4 | VT_ARRAY;
    a.parray = runtimeId1;
    b.parray = runtimeId2;
    *areSame = PropertyValuesEqual(a, b, false);
    return S_OK;
}

HRESULT Automation::ElementFor(UIA_HWND hwnd, IUIAutomationCacheRequest* request, IUIAutomationElement** element) {
    if (!element) return E_POINTER;
    *element = nullptr;
    CachePlan plan = DefaultPlan();
    // A null window, or a request PlanOf cannot read, is refused before the tree is entered;
    // without a request the default plan applies.
    if (!hwnd || (request && !PlanOf(request, plan))) return E_INVALIDARG;
    const uint64_t window = reinterpret_cast<uint64_t>(hwnd);
    LiveTree& tree = LiveTree::Instance();
    // Entering the tree with this window and the ElementFromHandle call comes before any lookup; a
    // failure is returned with the element still null.
    HRESULT hr = tree.Enter(*session_, window, fakeshell::Call::ElementFromHandle, fakeshell::kOpConnect);
    if (FAILED(hr)) return hr;
    // A taskbar's window maps to its root node, e.g. the horizontal taskbar's handle gives {that
    // handle, its root uid}. Any other window keeps uid 0. If two taskbars had the same handle,
    // the last one in the list would win.
    ElementKey key{window, 0};
    for (const fakeshell::Taskbar& taskbar : tree.Current()->desktop.taskbars) {
        if (taskbar.hwnd == window) key.uid = taskbar.root.uid;
    }
    Located located;
    hr = tree.Locate(key, located);
    if (FAILED(hr)) return hr;
    *element = Element::Make(session_, located, located.element(), plan, 0).Detach();
    return S_OK;
}

HRESULT Automation::ElementFromHandle(UIA_HWND hwnd, IUIAutomationElement** element) {
    return ElementFor(hwnd, nullptr, element);
}

HRESULT Automation::ElementFromHandleBuildCache(UIA_HWND hwnd, IUIAutomationCacheRequest* cacheRequest,
                                                IUIAutomationElement** element) {
    // ElementFor would take a null request as the default plan, so this form refuses a null
    // request here and clears the out element itself.
    if (!cacheRequest) {
        if (element) *element = nullptr;
        return E_INVALIDARG;
    }
    return ElementFor(hwnd, cacheRequest, element);
}

HRESULT Automation::CreateTreeWalker(IUIAutomationCondition* condition, IUIAutomationTreeWalker** walker) {
    return uiadouble::CreateTreeWalker(session_, condition, walker);
}

// The walker getters do not go through Refused; each call makes a new condition and a new walker.
HRESULT Automation::get_ControlViewWalker(IUIAutomationTreeWalker** walker) {
    return WalkerFor(session_, CreateControlViewCondition, walker);
}

HRESULT Automation::get_ContentViewWalker(IUIAutomationTreeWalker** walker) {
    return WalkerFor(session_, CreateContentViewCondition, walker);
}

HRESULT Automation::get_RawViewWalker(IUIAutomationTreeWalker** walker) {
    return WalkerFor(session_, CreateRawViewCondition, walker);
}

// Unlike the control and content view getters, this one is recorded before the pointer check, so a
// null condition is still recorded and can still get the requested failure.
HRESULT Automation::get_RawViewCondition(IUIAutomationCondition** condition) {
    if (HRESULT hr = Refused(fakeshell::Call::GetRawViewCondition, condition); FAILED(hr)) return hr;
    if (!condition) return E_POINTER;
    return CreateRawViewCondition(condition);
}

HRESULT Automation::get_ControlViewCondition(IUIAutomationCondition** condition) {
    if (!condition) return E_POINTER;
    return CreateControlViewCondition(condition);
}

HRESULT Automation::get_ContentViewCondition(IUIAutomationCondition** condition) {
    if (!condition) return E_POINTER;
    return CreateContentViewCondition(condition);
}

HRESULT Automation::CreateCacheRequest(IUIAutomationCacheRequest** cacheRequest) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCacheRequest, cacheRequest); FAILED(hr)) return hr;
    return CacheRequest::Create(cacheRequest);
}

HRESULT Automation::CreateTrueCondition(IUIAutomationCondition** newCondition) {
    // Every condition factory, whether boolean, property or combined, records the same
    // CreateCondition call first.
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    return CreateBoolCondition(true, newCondition);
}

HRESULT Automation::CreateFalseCondition(IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    return CreateBoolCondition(false, newCondition);
}

HRESULT Automation::CreatePropertyCondition(PROPERTYID propertyId, VARIANT value,
                                            IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    return uiadouble::CreatePropertyCondition(propertyId, value, PropertyConditionFlags_None, newCondition);
}

HRESULT Automation::CreatePropertyConditionEx(PROPERTYID propertyId, VARIANT value, PropertyConditionFlags flags,
                                              IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    return uiadouble::CreatePropertyCondition(propertyId, value, flags, newCondition);
}

HRESULT Automation::CreateAndCondition(IUIAutomationCondition* condition1, IUIAutomationCondition* condition2,
                                       IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    IUIAutomationCondition* both[] = {condition1, condition2};
    return uiadouble::CreateAndCondition(both, 2, newCondition);
}

HRESULT Automation::CreateAndConditionFromArray(SAFEARRAY* conditions, IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    // list gets raw pointers read from the SAFEARRAY. owners holds ComPtr references that last
    // until this method returns, so they outlast the CreateAndCondition call below.
    std::vector<IUIAutomationCondition*> list;
    std::vector<ComPtr<IUIAutomationCondition>> owners;
    const HRESULT hr = ConditionsFromSafeArray(conditions, list, owners);
    // The out pointer is cleared here because Refused clears it only on its own failure.
    if (FAILED(hr)) {
        if (newCondition) *newCondition = nullptr;
        return hr;
    }
    return uiadouble::CreateAndCondition(list.data(), static_cast<int>(list.size()), newCondition);
}

HRESULT Automation::CreateAndConditionFromNativeArray(IUIAutomationCondition** conditions, int conditionCount,
                                                      IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    return uiadouble::CreateAndCondition(conditions, conditionCount, newCondition);
}

HRESULT Automation::CreateOrCondition(IUIAutomationCondition* condition1, IUIAutomationCondition* condition2,
                                      IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    IUIAutomationCondition* both[] = {condition1, condition2};
    return uiadouble::CreateOrCondition(both, 2, newCondition);
}

HRESULT Automation::CreateOrConditionFromArray(SAFEARRAY* conditions, IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    std::vector<IUIAutomationCondition*> list;
    std::vector<ComPtr<IUIAutomationCondition>> owners;
    const HRESULT hr = ConditionsFromSafeArray(conditions, list, owners);
    if (FAILED(hr)) {
        if (newCondition) *newCondition = nullptr;
        return hr;
    }
    return uiadouble::CreateOrCondition(list.data(), static_cast<int>(list.size()), newCondition);
}

HRESULT Automation::CreateOrConditionFromNativeArray(IUIAutomationCondition** conditions, int conditionCount,
                                                     IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    return uiadouble::CreateOrCondition(conditions, conditionCount, newCondition);
}

HRESULT Automation::CreateNotCondition(IUIAutomationCondition* condition, IUIAutomationCondition** newCondition) {
    if (HRESULT hr = Refused(fakeshell::Call::CreateCondition, newCondition); FAILED(hr)) return hr;
    return uiadouble::CreateNotCondition(condition, newCondition);
}

HRESULT Automation::IntNativeArrayToSafeArray(int* array, int arrayCount, SAFEARRAY** safeArray) {
    if (!safeArray) return E_POINTER;
    *safeArray = nullptr;
    // A negative count, or a null array with a positive count, is refused. A count of 0 gives an
    // empty VT_I4 vector without reading array. The caller owns the returned SAFEARRAY.
    if (arrayCount < 0 || (arrayCount > 0 && !array)) return E_INVALIDARG;
    *safeArray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(arrayCount));
    if (!*safeArray) return E_OUTOFMEMORY;
    for (LONG i = 0; i < arrayCount; ++i) SafeArrayPutElement(*safeArray, &i, &array[i]);
    return S_OK;
}

HRESULT Automation::IntSafeArrayToNativeArray(SAFEARRAY* intArray, int** array, int* arrayCount) {
    if (!array || !arrayCount) return E_POINTER;
    *array = nullptr;
    *arrayCount = 0;
    VARTYPE type = VT_EMPTY;
    // Only a VT_I4 array is accepted, and its bounds are read from the first dimension.
    if (!intArray || FAILED(SafeArrayGetVartype(intArray, &type)) || type != VT_I4) return E_INVALIDARG;
    LONG low = 0, high = -1;
    SafeArrayGetLBound(intArray, 1, &low);
    SafeArrayGetUBound(intArray, 1, &high);
    // Bounds 0..2 give a count of 3; an empty array has high one below low and gives 0.
    const int count = static_cast<int>(high - low + 1);
    *array = static_cast<int*>(CoTaskMemAlloc(sizeof(int) * (count > 0 ? count : 1)));
    if (!*array) return E_OUTOFMEMORY;
    for (int i = 0; i < count; ++i) {
        LONG index = low + i;
        LONG value = 0;
        SafeArrayGetElement(intArray, &index, &value);
        (*array)[i] = value;
    }
    *arrayCount = count;
    return S_OK;
}

HRESULT Automation::RectToVariant(RECT rc, VARIANT* var) {
    if (!var) return E_POINTER;
    // The VARIANT is set to VT_EMPTY before conversion, so whatever it held is overwritten without
    // being cleared.
    VariantInit(var);
    return uiadouble::RectToVariant(rc, var);
}

HRESULT Automation::VariantToRect(VARIANT var, RECT* rc) {
    if (!rc) return E_POINTER;
    *rc = RECT{};
    return uiadouble::VariantToRect(var, *rc) ? S_OK : E_INVALIDARG;
}

HRESULT Automation::CheckNotSupported(VARIANT value, BOOL* isNotSupported) {
    if (!isNotSupported) return E_POINTER;
    *isNotSupported = value.vt == VT_UNKNOWN && value.punkVal == NotSupportedValue();
    return S_OK;
}

HRESULT Automation::get_ReservedNotSupportedValue(IUnknown** notSupportedValue) {
    if (!notSupportedValue) return E_POINTER;
    *notSupportedValue = NotSupportedValue();
    return S_OK;
}

HRESULT Automation::get_ReservedMixedAttributeValue(IUnknown** mixedAttributeValue) {
    if (!mixedAttributeValue) return E_POINTER;
    *mixedAttributeValue = MixedAttributeValue();
    return S_OK;
}

HRESULT Automation::get_AutoSetFocus(BOOL* autoSetFocus) {
    if (!autoSetFocus) return E_POINTER;
    *autoSetFocus = session_->autoSetFocus.load();
    return S_OK;
}

HRESULT Automation::put_AutoSetFocus(BOOL autoSetFocus) {
    session_->autoSetFocus.store(autoSetFocus);
    return S_OK;
}

HRESULT Automation::get_ConnectionTimeout(DWORD* timeout) {
    if (!timeout) return E_POINTER;
    *timeout = session_->connectionTimeoutMs.load();
    return S_OK;
}

HRESULT Automation::put_ConnectionTimeout(DWORD timeout) {
    session_->connectionTimeoutMs.store(timeout);
    return S_OK;
}

HRESULT Automation::get_TransactionTimeout(DWORD* timeout) {
    if (!timeout) return E_POINTER;
    *timeout = session_->transactionTimeoutMs.load();
    return S_OK;
}

HRESULT Automation::put_TransactionTimeout(DWORD timeout) {
    session_->transactionTimeoutMs.store(timeout);
    return S_OK;
}

}  // namespace uiadouble
