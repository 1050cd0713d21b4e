/*
 * Reads single properties from a UI Automation element's cache and turns each failed read into an
 * empty or false value rather than an error.
 */
#include "reader/cached_properties_win.h"

#include "reader/uia_client_win.h"

namespace {
// The getter is a member pointer, so the three string reads share one failure path.
template <typename Getter>
std::wstring readString(IUIAutomationElement* element, Getter getter) {
    BSTR value = nullptr;
    if (FAILED((element->*getter)(&value))) return {};
    return bstrToString(value);
}
}  // namespace

std::wstring cachedClassName(IUIAutomationElement* element) {
    return readString(element, &IUIAutomationElement::get_CachedClassName);
}

std::wstring cachedAutomationId(IUIAutomationElement* element) {
    return readString(element, &IUIAutomationElement::get_CachedAutomationId);
}

std::wstring cachedName(IUIAutomationElement* element) {
    return readString(element, &IUIAutomationElement::get_CachedName);
}

// A failed read gives the all-zero rectangle, which hasArea rejects.
ElementRect cachedBoundingRect(IUIAutomationElement* element) {
    RECT rect{};
    if (FAILED(element->get_CachedBoundingRectangle(&rect))) return {};
    return toElementRect(rect);
}

// A failed read counts as not offscreen.
bool cachedIsOffscreen(IUIAutomationElement* element) {
    BOOL offscreen = FALSE;
    if (FAILED(element->get_CachedIsOffscreen(&offscreen))) return false;
    return offscreen != FALSE;
}
