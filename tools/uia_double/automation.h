/*
 * Declares the double's automation object as a COM class that implements IUIAutomation2 and,
 * through it, IUIAutomation. Many methods are answered inline with E_NOTIMPL; the rest are defined
 * in automation.cpp. Each instance builds its own Session at construction and passes it to the
 * elements and walkers it makes. ElementFor is the one private path behind both handle lookups.
 * version8_ decides only what QueryInterface answers.
 */
#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>

#include <memory>

#include "tools/uia_double/com_object.h"
#include "tools/uia_double/live_tree.h"

namespace uiadouble {

// The automation object. Made for CLSID_CUIAutomation8 it also answers
// IUIAutomation2 (time-outs); made for CLSID_CUIAutomation it does not, as on
// Windows. Event handlers, proxies, focus, points and IAccessible are not
// served (E_NOTIMPL).
class Automation : public ComObjectBase, public IUIAutomation2 {
public:
    // version8 only gates IUIAutomation2 in QueryInterface. The Session is new for each object, so
    // two automation objects never share focus or time-out settings.
    explicit Automation(bool version8) : version8_(version8), session_(std::make_shared<Session>()) {}

    UIADOUBLE_REFCOUNT
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;

    // Compares by element key, not by interface pointer.
    HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement* el1, IUIAutomationElement* el2,
                                              BOOL* areSame) override;
    // Both arrays are read as VT_I4 arrays.
    HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY* runtimeId1, SAFEARRAY* runtimeId2, BOOL* areSame) override;
    // There is no desktop root, so a reader has to start from a window handle.
    HRESULT STDMETHODCALLTYPE GetRootElement(IUIAutomationElement**) override { return E_NOTIMPL; }
    // The same as ElementFromHandleBuildCache with the default cache plan. A taskbar's handle
    // resolves to that taskbar's root node.
    HRESULT STDMETHODCALLTYPE ElementFromHandle(UIA_HWND hwnd, IUIAutomationElement** element) override;
    HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT, IUIAutomationElement**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFocusedElement(IUIAutomationElement**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRootElementBuildCache(IUIAutomationCacheRequest*, IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    // Requires a non-null cache request.
    HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache(UIA_HWND hwnd, IUIAutomationCacheRequest* cacheRequest,
                                                          IUIAutomationElement** element) override;
    HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache(POINT, IUIAutomationCacheRequest*,
                                                         IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(IUIAutomationCacheRequest*, IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    // The caller's condition is passed on together with this object's session.
    HRESULT STDMETHODCALLTYPE CreateTreeWalker(IUIAutomationCondition* condition,
                                               IUIAutomationTreeWalker** walker) override;
    // Each view walker is built over a newly made view condition.
    HRESULT STDMETHODCALLTYPE get_ControlViewWalker(IUIAutomationTreeWalker** walker) override;
    HRESULT STDMETHODCALLTYPE get_ContentViewWalker(IUIAutomationTreeWalker** walker) override;
    HRESULT STDMETHODCALLTYPE get_RawViewWalker(IUIAutomationTreeWalker** walker) override;
    // The only view-condition getter that is recorded and can be made to fail.
    HRESULT STDMETHODCALLTYPE get_RawViewCondition(IUIAutomationCondition** condition) override;
    HRESULT STDMETHODCALLTYPE get_ControlViewCondition(IUIAutomationCondition** condition) override;
    HRESULT STDMETHODCALLTYPE get_ContentViewCondition(IUIAutomationCondition** condition) override;
    // Recorded as a CreateCacheRequest call before anything is made.
    HRESULT STDMETHODCALLTYPE CreateCacheRequest(IUIAutomationCacheRequest** cacheRequest) override;
    // Every condition factory up to CreateNotCondition is recorded as CreateCondition first.
    HRESULT STDMETHODCALLTYPE CreateTrueCondition(IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreateFalseCondition(IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreatePropertyCondition(PROPERTYID propertyId, VARIANT value,
                                                      IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreatePropertyConditionEx(PROPERTYID propertyId, VARIANT value,
                                                        PropertyConditionFlags flags,
                                                        IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreateAndCondition(IUIAutomationCondition* condition1, IUIAutomationCondition* condition2,
                                                 IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreateAndConditionFromArray(SAFEARRAY* conditions,
                                                          IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreateAndConditionFromNativeArray(IUIAutomationCondition** conditions, int conditionCount,
                                                                IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreateOrCondition(IUIAutomationCondition* condition1, IUIAutomationCondition* condition2,
                                                IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreateOrConditionFromArray(SAFEARRAY* conditions,
                                                         IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreateOrConditionFromNativeArray(IUIAutomationCondition** conditions, int conditionCount,
                                                               IUIAutomationCondition** newCondition) override;
    HRESULT STDMETHODCALLTYPE CreateNotCondition(IUIAutomationCondition* condition,
                                                 IUIAutomationCondition** newCondition) override;
    // None of the event registrations is served, so a client of the double sees changes only by
    // asking again.
    HRESULT STDMETHODCALLTYPE AddAutomationEventHandler(EVENTID, IUIAutomationElement*, TreeScope,
                                                        IUIAutomationCacheRequest*,
                                                        IUIAutomationEventHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveAutomationEventHandler(EVENTID, IUIAutomationElement*,
                                                           IUIAutomationEventHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandlerNativeArray(IUIAutomationElement*, TreeScope,
                                                                        IUIAutomationCacheRequest*,
                                                                        IUIAutomationPropertyChangedEventHandler*,
                                                                        PROPERTYID*, int) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandler(IUIAutomationElement*, TreeScope,
                                                             IUIAutomationCacheRequest*,
                                                             IUIAutomationPropertyChangedEventHandler*,
                                                             SAFEARRAY*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemovePropertyChangedEventHandler(IUIAutomationElement*,
                                                                IUIAutomationPropertyChangedEventHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddStructureChangedEventHandler(IUIAutomationElement*, TreeScope,
                                                              IUIAutomationCacheRequest*,
                                                              IUIAutomationStructureChangedEventHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveStructureChangedEventHandler(IUIAutomationElement*,
                                                                 IUIAutomationStructureChangedEventHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddFocusChangedEventHandler(IUIAutomationCacheRequest*,
                                                          IUIAutomationFocusChangedEventHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveFocusChangedEventHandler(IUIAutomationFocusChangedEventHandler*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveAllEventHandlers() override { return E_NOTIMPL; }
    // The native-array and RECT conversions work on caller-owned memory as in the real interface,
    // with the out value cleared first.
    HRESULT STDMETHODCALLTYPE IntNativeArrayToSafeArray(int* array, int arrayCount, SAFEARRAY** safeArray) override;
    HRESULT STDMETHODCALLTYPE IntSafeArrayToNativeArray(SAFEARRAY* intArray, int** array, int* arrayCount) override;
    HRESULT STDMETHODCALLTYPE RectToVariant(RECT rc, VARIANT* var) override;
    HRESULT STDMETHODCALLTYPE VariantToRect(VARIANT var, RECT* rc) override;
    // Converting a SAFEARRAY to a RECT array is not served.
    HRESULT STDMETHODCALLTYPE SafeArrayToRectNativeArray(SAFEARRAY*, RECT**, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateProxyFactoryEntry(IUIAutomationProxyFactory*,
                                                      IUIAutomationProxyFactoryEntry**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_ProxyFactoryMapping(IUIAutomationProxyFactoryMapping**) override { return E_NOTIMPL; }
    // Programmatic names and the polling helpers are not served either.
    HRESULT STDMETHODCALLTYPE GetPropertyProgrammaticName(PROPERTYID, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPatternProgrammaticName(PATTERNID, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PollForPotentialSupportedPatterns(IUIAutomationElement*, SAFEARRAY**,
                                                                SAFEARRAY**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PollForPotentialSupportedProperties(IUIAutomationElement*, SAFEARRAY**,
                                                                  SAFEARRAY**) override {
        return E_NOTIMPL;
    }
    // Tells the not-supported value apart only by pointer identity.
    HRESULT STDMETHODCALLTYPE CheckNotSupported(VARIANT value, BOOL* isNotSupported) override;
    HRESULT STDMETHODCALLTYPE get_ReservedNotSupportedValue(IUnknown** notSupportedValue) override;
    HRESULT STDMETHODCALLTYPE get_ReservedMixedAttributeValue(IUnknown** mixedAttributeValue) override;
    HRESULT STDMETHODCALLTYPE ElementFromIAccessible(IAccessible*, int, IUIAutomationElement**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ElementFromIAccessibleBuildCache(IAccessible*, int, IUIAutomationCacheRequest*,
                                                               IUIAutomationElement**) override {
        return E_NOTIMPL;
    }

    // IUIAutomation2
    HRESULT STDMETHODCALLTYPE get_AutoSetFocus(BOOL* autoSetFocus) override;
    // These are reachable only through IUIAutomation2, which QueryInterface gives out when
    // version8_ is set. Each stores into the session atomically.
    HRESULT STDMETHODCALLTYPE put_AutoSetFocus(BOOL autoSetFocus) override;
    HRESULT STDMETHODCALLTYPE get_ConnectionTimeout(DWORD* timeout) override;
    HRESULT STDMETHODCALLTYPE put_ConnectionTimeout(DWORD timeout) override;
    HRESULT STDMETHODCALLTYPE get_TransactionTimeout(DWORD* timeout) override;
    HRESULT STDMETHODCALLTYPE put_TransactionTimeout(DWORD timeout) override;

private:
    // Shared by both handle lookups. A null request means the default cache plan.
    HRESULT ElementFor(UIA_HWND hwnd, IUIAutomationCacheRequest* request, IUIAutomationElement** element);

    // Set once by the constructor and read only by QueryInterface.
    bool version8_;
    // Held as shared_ptr so that elements and walkers made here can keep the session alive after
    // this object is released.
    std::shared_ptr<Session> session_;
};

}  // namespace uiadouble
