#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <wrl/client.h>

#include <vector>

#include "tools/uia_double/com_object.h"
#include "tools/uia_double/live_tree.h"

// Search conditions: true/false, property, AND, OR, NOT. Each is evaluated
// against an element's current values.

namespace uiadouble {

class ConditionImpl : public ComObjectBase {
public:
    virtual bool Matches(const ElementView& view) const = 0;
    virtual IUIAutomationCondition* AsCondition() = 0;
};

// The implementation behind a condition pointer, or null when it is not ours.
ConditionImpl* ConditionOf(IUIAutomationCondition* condition);

HRESULT CreateBoolCondition(bool value, IUIAutomationCondition** out);
// E_INVALIDARG when the value's type does not fit the property.
HRESULT CreatePropertyCondition(PROPERTYID id, const VARIANT& value, PropertyConditionFlags flags,
                                IUIAutomationCondition** out);
HRESULT CreateAndCondition(IUIAutomationCondition* const* conditions, int count, IUIAutomationCondition** out);
HRESULT CreateOrCondition(IUIAutomationCondition* const* conditions, int count, IUIAutomationCondition** out);
HRESULT CreateNotCondition(IUIAutomationCondition* condition, IUIAutomationCondition** out);
// Conditions in a SAFEARRAY of VT_UNKNOWN.
HRESULT ConditionsFromSafeArray(SAFEARRAY* array, std::vector<IUIAutomationCondition*>& out,
                                std::vector<Microsoft::WRL::ComPtr<IUIAutomationCondition>>& owners);

}  // namespace uiadouble
