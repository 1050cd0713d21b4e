/*
 * Declares the COM element that the double gives to UI Automation clients, and the array that
 * returns lists of such elements. An Element names its target only by a window-and-uid key, plus
 * the Session whose time-outs it shares with the automation object. What a cache request gathered
 * is stored beside the key as property values, pattern objects and child elements; Make fills
 * these from a model element and a CachePlan. Each typed property accessor comes from a macro that
 * forwards the property id to a Current or Cached template, so the live and cached reads of one
 * property use the same id.
 */
#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <wrl/client.h>

#include <memory>
#include <utility>
#include <vector>

#include "tools/uia_double/cache_request.h"
#include "tools/uia_double/com_object.h"
#include "tools/uia_double/live_tree.h"

namespace uiadouble {

class Element;

// An element: a live reference (window and uid) plus what a cache request
// cached for it when it was obtained.
class Element : public ComObjectBase, public IUIAutomationElement {
public:
    // A directly constructed element starts with an empty cache and with cachedOnly_ false, so it
    // accepts live calls until something marks it as cache-only.
    Element(std::shared_ptr<Session> session, ElementKey key) : session_(std::move(session)), key_(key) {}
    ~Element() override;

    // A new element for `model` (an element of the located element's
    // taskbar), its cache built as `plan` asks; `level` is its depth below the
    // element the request applies to.
    static Microsoft::WRL::ComPtr<Element> Make(const std::shared_ptr<Session>& session, const Located& context,
                                                const fakeshell::Element& model, const CachePlan& plan,
                                                int level);

    const ElementKey& key() const { return key_; }
    const std::shared_ptr<Session>& session() const { return session_; }
    // False for an element obtained with AutomationElementMode_None: it has
    // its cache only and refuses live calls.
    bool hasReference() const { return !cachedOnly_; }

    UIADOUBLE_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;

    // Focus changes are not modelled: the call returns E_NOTIMPL without going through Live, so it
    // is neither counted nor slowed.
    HRESULT STDMETHODCALLTYPE SetFocus() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** runtimeId) override;
    HRESULT STDMETHODCALLTYPE FindFirst(TreeScope scope, IUIAutomationCondition* condition,
                                        IUIAutomationElement** found) override;
    HRESULT STDMETHODCALLTYPE FindAll(TreeScope scope, IUIAutomationCondition* condition,
                                      IUIAutomationElementArray** found) override;
    HRESULT STDMETHODCALLTYPE FindFirstBuildCache(TreeScope scope, IUIAutomationCondition* condition,
                                                  IUIAutomationCacheRequest* cacheRequest,
                                                  IUIAutomationElement** found) override;
    HRESULT STDMETHODCALLTYPE FindAllBuildCache(TreeScope scope, IUIAutomationCondition* condition,
                                                IUIAutomationCacheRequest* cacheRequest,
                                                IUIAutomationElementArray** found) override;
    HRESULT STDMETHODCALLTYPE BuildUpdatedCache(IUIAutomationCacheRequest* cacheRequest,
                                                IUIAutomationElement** updatedElement) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID propertyId, VARIANT* retVal) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(PROPERTYID propertyId, BOOL ignoreDefaultValue,
                                                        VARIANT* retVal) override;
    HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(PROPERTYID propertyId, VARIANT* retVal) override;
    HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(PROPERTYID propertyId, BOOL ignoreDefaultValue,
                                                       VARIANT* retVal) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(PATTERNID patternId, REFIID riid, void** patternObject) override;
    HRESULT STDMETHODCALLTYPE GetCachedPatternAs(PATTERNID patternId, REFIID riid, void** patternObject) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPattern(PATTERNID patternId, IUnknown** patternObject) override;
    HRESULT STDMETHODCALLTYPE GetCachedPattern(PATTERNID patternId, IUnknown** patternObject) override;
    // No parent is kept among the cached fields, so a cached parent cannot be given and the call
    // returns E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetCachedParent(IUIAutomationElement**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCachedChildren(IUIAutomationElementArray** children) override;

// Expands to both accessors of one property. For example, UIADOUBLE_GETTERS(Name, BSTR,
// UIA_NamePropertyId) gives get_CurrentName(BSTR*), which calls Current(UIA_NamePropertyId,
// retVal), and get_CachedName(BSTR*), which calls Cached with the same id.
#define UIADOUBLE_GETTERS(Name, Type, Id)                                                            \
    HRESULT STDMETHODCALLTYPE get_Current##Name(Type* retVal) override { return Current(Id, retVal); } \
    HRESULT STDMETHODCALLTYPE get_Cached##Name(Type* retVal) override { return Cached(Id, retVal); }
// Used for the element-valued properties (LabeledBy, ControllerFor, DescribedBy, FlowsTo). Both
// their live and cached accessors return E_NOTIMPL and leave the out pointer untouched.
#define UIADOUBLE_NOT_IMPLEMENTED(Name, Type)                                                   \
    HRESULT STDMETHODCALLTYPE get_Current##Name(Type*) override { return E_NOTIMPL; }             \
    HRESULT STDMETHODCALLTYPE get_Cached##Name(Type*) override { return E_NOTIMPL; }

    // The Type given for each id matches what PropertyVarType in properties.cpp reports.
    // ProcessId, ControlType, Culture, NativeWindowHandle and Orientation are VT_I4, the BSTR ones
    // are VT_BSTR and the BOOL ones are VT_BOOL. BoundingRectangle is a VT_R8 array of left, top,
    // width and height that VariantToRect turns into a RECT.
    UIADOUBLE_GETTERS(ProcessId, int, UIA_ProcessIdPropertyId)
    UIADOUBLE_GETTERS(ControlType, CONTROLTYPEID, UIA_ControlTypePropertyId)
    UIADOUBLE_GETTERS(LocalizedControlType, BSTR, UIA_LocalizedControlTypePropertyId)
    UIADOUBLE_GETTERS(Name, BSTR, UIA_NamePropertyId)
    UIADOUBLE_GETTERS(AcceleratorKey, BSTR, UIA_AcceleratorKeyPropertyId)
    UIADOUBLE_GETTERS(AccessKey, BSTR, UIA_AccessKeyPropertyId)
    UIADOUBLE_GETTERS(HasKeyboardFocus, BOOL, UIA_HasKeyboardFocusPropertyId)
    UIADOUBLE_GETTERS(IsKeyboardFocusable, BOOL, UIA_IsKeyboardFocusablePropertyId)
    UIADOUBLE_GETTERS(IsEnabled, BOOL, UIA_IsEnabledPropertyId)
    UIADOUBLE_GETTERS(AutomationId, BSTR, UIA_AutomationIdPropertyId)
    UIADOUBLE_GETTERS(ClassName, BSTR, UIA_ClassNamePropertyId)
    UIADOUBLE_GETTERS(HelpText, BSTR, UIA_HelpTextPropertyId)
    UIADOUBLE_GETTERS(Culture, int, UIA_CulturePropertyId)
    UIADOUBLE_GETTERS(IsControlElement, BOOL, UIA_IsControlElementPropertyId)
    UIADOUBLE_GETTERS(IsContentElement, BOOL, UIA_IsContentElementPropertyId)
    UIADOUBLE_GETTERS(IsPassword, BOOL, UIA_IsPasswordPropertyId)
    UIADOUBLE_GETTERS(NativeWindowHandle, UIA_HWND, UIA_NativeWindowHandlePropertyId)
    UIADOUBLE_GETTERS(ItemType, BSTR, UIA_ItemTypePropertyId)
    UIADOUBLE_GETTERS(IsOffscreen, BOOL, UIA_IsOffscreenPropertyId)
    UIADOUBLE_GETTERS(Orientation, OrientationType, UIA_OrientationPropertyId)
    UIADOUBLE_GETTERS(FrameworkId, BSTR, UIA_FrameworkIdPropertyId)
    UIADOUBLE_GETTERS(IsRequiredForForm, BOOL, UIA_IsRequiredForFormPropertyId)
    UIADOUBLE_GETTERS(ItemStatus, BSTR, UIA_ItemStatusPropertyId)
    UIADOUBLE_GETTERS(BoundingRectangle, RECT, UIA_BoundingRectanglePropertyId)
    UIADOUBLE_NOT_IMPLEMENTED(LabeledBy, IUIAutomationElement*)
    UIADOUBLE_GETTERS(AriaRole, BSTR, UIA_AriaRolePropertyId)
    UIADOUBLE_GETTERS(AriaProperties, BSTR, UIA_AriaPropertiesPropertyId)
    UIADOUBLE_GETTERS(IsDataValidForForm, BOOL, UIA_IsDataValidForFormPropertyId)
    UIADOUBLE_NOT_IMPLEMENTED(ControllerFor, IUIAutomationElementArray*)
    UIADOUBLE_NOT_IMPLEMENTED(DescribedBy, IUIAutomationElementArray*)
    UIADOUBLE_NOT_IMPLEMENTED(FlowsTo, IUIAutomationElementArray*)
    UIADOUBLE_GETTERS(ProviderDescription, BSTR, UIA_ProviderDescriptionPropertyId)
#undef UIADOUBLE_GETTERS
#undef UIADOUBLE_NOT_IMPLEMENTED

    HRESULT STDMETHODCALLTYPE GetClickablePoint(POINT*, BOOL*) override { return E_NOTIMPL; }

private:
    // Reads the value as a VARIANT, live or from the cache; the typed templates below sit on top
    // of these.
    HRESULT CurrentValue(PROPERTYID id, VARIANT* out);
    HRESULT CachedValue(PROPERTYID id, VARIANT* out);
    template <typename T>
    HRESULT Current(PROPERTYID id, T* out);
    template <typename T>
    HRESULT Cached(PROPERTYID id, T* out);
    // Starts a live call on this element (counted, slowed, failed as the
    // taskbar is set up), refused without a reference.
    HRESULT Live(fakeshell::Call call, uint32_t operations);
    // One routine behind the find methods: it takes both a single-element and an array out
    // pointer, the find kind `first`, an optional cache request, and the call kind to count.
    HRESULT Find(TreeScope scope, IUIAutomationCondition* condition, IUIAutomationCacheRequest* request,
                 bool first, fakeshell::Call call, IUIAutomationElement** one, IUIAutomationElementArray** all);

    // Shared with the automation object that created this element, so time-outs changed there
    // apply to this element too.
    std::shared_ptr<Session> session_;
    // The taskbar window and the element's uid there; uid 0 names a window that is not one of the
    // fake shell's taskbars.
    ElementKey key_;
    // Values gathered when the element was built, kept as (id, value) pairs; the element holds
    // these VARIANTs itself.
    std::vector<std::pair<PROPERTYID, VARIANT>> cachedProperties_;
    // Pattern objects gathered with the cache, held by ComPtr so they live as long as the element.
    std::vector<std::pair<PATTERNID, Microsoft::WRL::ComPtr<IUnknown>>> cachedPatterns_;
    // Tells a cache that was asked for children but holds none apart from one that never asked for
    // them; cachedChildren_ is empty in both cases.
    bool childrenCached_ = false;
    bool cachedOnly_ = false;  // obtained with AutomationElementMode_None
    std::vector<Microsoft::WRL::ComPtr<IUIAutomationElement>> cachedChildren_;
};

// Returned by the find and cached-children calls that give several elements. It takes the vector
// by move, and its ComPtrs keep each element alive while the array exists.
class ElementArray : public ComObjectBase, public IUIAutomationElementArray {
public:
    explicit ElementArray(std::vector<Microsoft::WRL::ComPtr<IUIAutomationElement>> elements)
        : elements_(std::move(elements)) {}

    UIADOUBLE_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE get_Length(int* length) override;
    // Gives the element at `index` within elements_.
    HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationElement** element) override;

private:
    std::vector<Microsoft::WRL::ComPtr<IUIAutomationElement>> elements_;
};

// The implementation behind an element pointer, or null when not ours.
Element* ElementOf(IUIAutomationElement* element);

}  // namespace uiadouble
