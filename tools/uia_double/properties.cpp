/*
 * Turns the fake shell's model elements into UI Automation property values, and compares and
 * copies such values. GetPropertyValue reads an ElementView: a handful of ids come from the model
 * element or the view, any other known id gets a default of the type PropertyVarType reports, and
 * ids with no type get the shared not-supported value. RectToVariant and VariantToRect convert
 * between a RECT and the left, top, width, height array used for bounding rectangles. The two
 * reserved values are static objects with fixed reference counts, so they can be placed in
 * variants freely.
 */
#include "tools/uia_double/properties.h"

#include "tools/uia_double/reserved_values.h"

namespace uiadouble {
namespace {

using fakeshell::Element;

// Indexed by controlType minus kButtonControlType, so the order must follow the control type ids
// from button onward. For example, kButtonControlType + 2 gives "check box"; any id outside the
// table gives an empty string.
const wchar_t* const kLocalizedControlTypes[] = {
    L"button",     L"calendar",   L"check box", L"combo box", L"edit",       L"link",        L"image",
    L"list item",  L"list",       L"menu",      L"menu bar",  L"menu item",  L"progress bar", L"radio button",
    L"scroll bar", L"slider",     L"spinner",   L"status bar", L"tab",       L"tab item",    L"text",
    L"tool bar",   L"tool tip",   L"tree",      L"tree item", L"custom",     L"group",       L"thumb",
    L"data grid",  L"data item",  L"document",  L"split button", L"window",  L"pane",        L"header",
    L"header item", L"table",     L"title bar", L"separator", L"semantic zoom", L"app bar"};

// Not reference counted: one static instance each, handed out in variants
// that callers clear with VariantClear.
class ReservedValue : public IUnknown {
public:
    // id_ is the one interface id, besides IUnknown, that QueryInterface answers with this object.
    explicit ReservedValue(const GUID& id) : id_(id) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // Hands out `this` without counting, which is harmless because AddRef and Release never
        // change anything.
        if (riid == IID_IUnknown || riid == id_) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Both return fixed numbers and the object is never deleted, so a Release from VariantClear
    // leaves it intact.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

private:
    GUID id_;
};

// Pointer identity is what makes these recognisable: PropertyValuesEqual compares VT_UNKNOWN
// values by pointer.
ReservedValue g_mixed(fakeshell::kMixedAttributeValueId);
ReservedValue g_notSupported(fakeshell::kNotSupportedValueId);

// The variant takes ownership of `value`; a null BSTR is stored as it is.
void SetBstr(VARIANT* out, BSTR value) {
    out->vt = VT_BSTR;
    out->bstrVal = value;
}
void SetI4(VARIANT* out, LONG value) {
    out->vt = VT_I4;
    out->lVal = value;
}
void SetBool(VARIANT* out, bool value) {
    out->vt = VT_BOOL;
    out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Three VT_I4 entries: a fixed first value, the window handle cast to LONG, and the element's uid,
// so two elements of one window differ only in the last entry.
HRESULT RuntimeIdVariant(const ElementView& view, VARIANT* out) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
    if (!array) return E_OUTOFMEMORY;
    LONG values[3] = {42, static_cast<LONG>(view.hwnd), static_cast<LONG>(view.element->uid)};
    for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(array, &i, &values[i]);
    out->vt = VT_I4 | VT_ARRAY;
    out->parray = array;
    return S_OK;
}

// SysStringLen gives 0 for a null BSTR, so null and empty strings compare equal. Otherwise the
// comparison is ordinal; for example, "Start" and "start" are equal only when ignoreCase is set.
bool StringsEqual(BSTR a, BSTR b, bool ignoreCase) {
    const int lengthA = static_cast<int>(SysStringLen(a));
    const int lengthB = static_cast<int>(SysStringLen(b));
    if (lengthA != lengthB) return false;
    if (lengthA == 0) return true;
    return CompareStringOrdinal(a, lengthA, b, lengthB, ignoreCase ? TRUE : FALSE) == CSTR_EQUAL;
}

// Compares one-dimensional arrays element by element, taking the element type from `a` alone,
// since PropertyValuesEqual has already checked that both vt fields match. Two empty arrays (upper
// bound one below lower) are equal, and arrays of any element type other than VT_I4 or VT_R8 never
// are.
bool ArraysEqual(const VARIANT& a, const VARIANT& b) {
    const VARTYPE element = a.vt & VT_TYPEMASK;
    LONG lowA = 0, highA = -1, lowB = 0, highB = -1;
    if (!a.parray || !b.parray) return a.parray == b.parray;
    SafeArrayGetLBound(a.parray, 1, &lowA);
    SafeArrayGetUBound(a.parray, 1, &highA);
    SafeArrayGetLBound(b.parray, 1, &lowB);
    SafeArrayGetUBound(b.parray, 1, &highB);
    if (highA - lowA != highB - lowB) return false;
    for (LONG i = 0; i <= highA - lowA; ++i) {
        LONG ia = lowA + i, ib = lowB + i;
        if (element == VT_I4) {
            LONG x = 0, y = 0;
            SafeArrayGetElement(a.parray, &ia, &x);
            SafeArrayGetElement(b.parray, &ib, &y);
            if (x != y) return false;
        } else if (element == VT_R8) {
            double x = 0, y = 0;
            SafeArrayGetElement(a.parray, &ia, &x);
            SafeArrayGetElement(b.parray, &ib, &y);
            if (x != y) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Accepts only the contiguous range from kFirstPropertyId to kLastPropertyId; GetPropertyValue
// rejects anything else with E_INVALIDARG.
bool IsPropertyId(PROPERTYID id) { return id >= kFirstPropertyId && id <= kLastPropertyId; }

VARTYPE PropertyVarType(PROPERTYID id) {
    switch (id) {
    case UIA_RuntimeIdPropertyId:
        return VT_I4 | VT_ARRAY;
    case UIA_BoundingRectanglePropertyId:
        return VT_R8 | VT_ARRAY;
    case UIA_ProcessIdPropertyId:
    case UIA_ControlTypePropertyId:
    case UIA_CulturePropertyId:
    case UIA_NativeWindowHandlePropertyId:
    case UIA_OrientationPropertyId:
        return VT_I4;
    case UIA_LocalizedControlTypePropertyId:
    case UIA_NamePropertyId:
    case UIA_AcceleratorKeyPropertyId:
    case UIA_AccessKeyPropertyId:
    case UIA_AutomationIdPropertyId:
    case UIA_ClassNamePropertyId:
    case UIA_HelpTextPropertyId:
    case UIA_ItemTypePropertyId:
    case UIA_FrameworkIdPropertyId:
    case UIA_ItemStatusPropertyId:
    case UIA_AriaRolePropertyId:
    case UIA_AriaPropertiesPropertyId:
    case UIA_ProviderDescriptionPropertyId:
        return VT_BSTR;
    case UIA_HasKeyboardFocusPropertyId:
    case UIA_IsKeyboardFocusablePropertyId:
    case UIA_IsEnabledPropertyId:
    case UIA_IsControlElementPropertyId:
    case UIA_IsContentElementPropertyId:
    case UIA_IsPasswordPropertyId:
    case UIA_IsOffscreenPropertyId:
    case UIA_IsRequiredForFormPropertyId:
    case UIA_IsDataValidForFormPropertyId:
        return VT_BOOL;
    }
    // Relies on the pattern-availability ids from Dock to Window being contiguous; each of them is
    // a VT_BOOL property.
    if (id >= UIA_IsDockPatternAvailablePropertyId && id <= UIA_IsWindowPatternAvailablePropertyId) return VT_BOOL;
    return VT_EMPTY;
}

// Initialises `out` only after the id check, so a rejected id leaves `out` untouched. Every id in
// range yields S_OK unless a safe array cannot be allocated.
HRESULT GetPropertyValue(const ElementView& view, PROPERTYID id, VARIANT* out) {
    if (!IsPropertyId(id)) return E_INVALIDARG;
    const Element& e = *view.element;
    VariantInit(out);
    switch (id) {
    case UIA_RuntimeIdPropertyId:
        return RuntimeIdVariant(view, out);
    case UIA_BoundingRectanglePropertyId:
        return RectToVariant(e.rect, out);
    case UIA_ProcessIdPropertyId:
        SetI4(out, static_cast<LONG>(view.processId));
        return S_OK;
    case UIA_ControlTypePropertyId:
        SetI4(out, e.controlType);
        return S_OK;
    case UIA_LocalizedControlTypePropertyId: {
        // For example, a controlType of kButtonControlType + 1 gives index 1, which is "calendar".
        const int index = e.controlType - fakeshell::kButtonControlType;
        const int count = static_cast<int>(sizeof(kLocalizedControlTypes) / sizeof(kLocalizedControlTypes[0]));
        SetBstr(out, SysAllocString(index >= 0 && index < count ? kLocalizedControlTypes[index] : L""));
        return S_OK;
    }
    case UIA_NamePropertyId:
        // AllocOptional gives null for null text, so the result can be a VT_BSTR holding a null
        // pointer, which is distinct from an empty name only through CopyValue.
        SetBstr(out, AllocOptional(e.name));
        return S_OK;
    case UIA_AutomationIdPropertyId:
        SetBstr(out, AllocOptional(e.automationId));
        return S_OK;
    case UIA_ClassNamePropertyId:
        SetBstr(out, AllocOptional(e.className));
        return S_OK;
    case UIA_FrameworkIdPropertyId:
        SetBstr(out, AllocOptional(e.frameworkId));
        return S_OK;
    case UIA_ProviderDescriptionPropertyId:
        SetBstr(out, SysAllocString(L"[fake shell]"));
        return S_OK;
    case UIA_IsEnabledPropertyId:
        // Reported true for every element, whatever the model holds.
        SetBool(out, true);
        return S_OK;
    case UIA_IsControlElementPropertyId:
        SetBool(out, e.isControl);
        return S_OK;
    case UIA_IsContentElementPropertyId:
        SetBool(out, e.isContent);
        return S_OK;
    case UIA_IsOffscreenPropertyId:
        SetBool(out, e.offscreen);
        return S_OK;
    case UIA_IsTextPatternAvailablePropertyId:
        SetBool(out, e.hasText);
        return S_OK;
    case UIA_NativeWindowHandlePropertyId:
        // isRoot means the path holds one element, either a taskbar's root or the element made
        // from a plain window; every descendant reports 0.
        SetI4(out, view.isRoot ? static_cast<LONG>(view.hwnd) : 0);
        return S_OK;
    }
    // Known ids not handled above get a default of their type. For example, HelpText gives an
    // empty string, HasKeyboardFocus gives false and Culture gives 0, while an id typed VT_EMPTY
    // gets the not-supported object.
    switch (PropertyVarType(id)) {
    case VT_BSTR:
        SetBstr(out, SysAllocString(L""));
        return S_OK;
    case VT_BOOL:
        SetBool(out, false);
        return S_OK;
    case VT_I4:
        SetI4(out, 0);
        return S_OK;
    default:
        SetNotSupported(out);
        return S_OK;
    }
}

// Values of different vt never match, so VT_I4 0 and VT_BOOL false are unequal. Booleans compare
// by truth, and VT_UNKNOWN compares by identity, so the not-supported value equals only itself.
bool PropertyValuesEqual(const VARIANT& a, const VARIANT& b, bool ignoreCase) {
    if (a.vt != b.vt) return false;
    if (a.vt & VT_ARRAY) return ArraysEqual(a, b);
    switch (a.vt) {
    case VT_EMPTY:
        return true;
    case VT_I4:
        return a.lVal == b.lVal;
    case VT_BOOL:
        return (a.boolVal != VARIANT_FALSE) == (b.boolVal != VARIANT_FALSE);
    case VT_BSTR:
        return StringsEqual(a.bstrVal, b.bstrVal, ignoreCase);
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_UNKNOWN:
        return a.punkVal == b.punkVal;
    }
    return false;
}

HRESULT CopyValue(VARIANT* out, const VARIANT& in) {
    VariantInit(out);
    // A null string is copied as null directly, so the copy stays null like its source rather than
    // depending on VariantCopy's handling.
    if (in.vt == VT_BSTR && !in.bstrVal) {
        out->vt = VT_BSTR;
        out->bstrVal = nullptr;
        return S_OK;
    }
    // For VT_UNKNOWN, VariantCopy calls AddRef, which on the reserved values has no effect.
    return VariantCopy(out, const_cast<VARIANT*>(&in));
}

IUnknown* MixedAttributeValue() { return &g_mixed; }
IUnknown* NotSupportedValue() { return &g_notSupported; }

// Needs no AddRef for the same reason: the reserved object's count is fixed.
void SetNotSupported(VARIANT* out) {
    out->vt = VT_UNKNOWN;
    out->punkVal = &g_notSupported;
}

// Copies by length, so embedded null characters in the text are kept.
BSTR AllocOptional(const fakeshell::OptionalText& text) {
    if (text.isNull) return nullptr;
    return SysAllocStringLen(text.text.data(), static_cast<UINT>(text.text.size()));
}

// Stores width and height rather than right and bottom. For example, RECT{10, 20, 110, 70} becomes
// {10, 20, 100, 50}.
HRESULT RectToVariant(const RECT& rect, VARIANT* out) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 4);
    if (!array) return E_OUTOFMEMORY;
    double values[4] = {static_cast<double>(rect.left), static_cast<double>(rect.top),
                        static_cast<double>(rect.right - rect.left), static_cast<double>(rect.bottom - rect.top)};
    for (LONG i = 0; i < 4; ++i) SafeArrayPutElement(array, &i, &values[i]);
    out->vt = VT_R8 | VT_ARRAY;
    out->parray = array;
    return S_OK;
}

// Inverse of RectToVariant, reading indices 0 to 3. It fails on any other type, or when any of the
// four elements cannot be read. For example, {10, 20, 100, 50} gives RECT{10, 20, 110, 70}, and
// fractional parts are truncated by the casts.
bool VariantToRect(const VARIANT& value, RECT& rect) {
    if (value.vt != (VT_R8 | VT_ARRAY) || !value.parray) return false;
    double v[4] = {};
    for (LONG i = 0; i < 4; ++i) {
        if (FAILED(SafeArrayGetElement(value.parray, &i, &v[i]))) return false;
    }
    rect = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                static_cast<LONG>(v[1] + v[3])};
    return true;
}

}  // namespace uiadouble
