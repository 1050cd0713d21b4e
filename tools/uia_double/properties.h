#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>

#include "tools/uia_double/live_tree.h"

// Element properties as UI Automation reports them: which ids exist, the
// variant type of each, and the values computed from the model.

namespace uiadouble {

constexpr PROPERTYID kFirstPropertyId = 30000;
constexpr PROPERTYID kLastPropertyId = 30174;
constexpr PATTERNID kTextPatternId = 10014;
constexpr PATTERNID kFirstPatternId = 10000;
constexpr PATTERNID kLastPatternId = 10034;

// The variant type a property's values have; VT_EMPTY for ids that exist but
// that the double does not serve (they read as the not-supported value).
VARTYPE PropertyVarType(PROPERTYID id);
bool IsPropertyId(PROPERTYID id);

// The current value of a property; the variant is overwritten (not cleared).
// E_INVALIDARG for an id that is not a property.
HRESULT GetPropertyValue(const ElementView& view, PROPERTYID id, VARIANT* out);

// Equality as property conditions test it; strings optionally ignoring case,
// a null string equal to the empty one.
bool PropertyValuesEqual(const VARIANT& a, const VARIANT& b, bool ignoreCase);

// VariantCopy that keeps a null BSTR null (Wine's VariantCopy makes it an
// empty string).
HRESULT CopyValue(VARIANT* out, const VARIANT& in);

// The two reserved values, static objects that need no reference counting.
IUnknown* MixedAttributeValue();
IUnknown* NotSupportedValue();
void SetNotSupported(VARIANT* out);

// A BSTR for a model string: null when the scenario marks it null.
BSTR AllocOptional(const fakeshell::OptionalText& text);

// Rectangle <-> the VT_R8 array (left, top, width, height) of UI Automation.
HRESULT RectToVariant(const RECT& rect, VARIANT* out);
bool VariantToRect(const VARIANT& value, RECT& rect);

}  // namespace uiadouble
