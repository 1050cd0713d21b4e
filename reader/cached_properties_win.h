#pragma once
#include <windows.h>
#include <uiautomationclient.h>

#include <string>

#include "reader/element_rect.h"

// Reads of values a cache request brought along; a failed read gives an empty
// string, an empty rectangle or false, which never qualifies.
std::wstring cachedClassName(IUIAutomationElement* element);
std::wstring cachedAutomationId(IUIAutomationElement* element);
std::wstring cachedName(IUIAutomationElement* element);
ElementRect cachedBoundingRect(IUIAutomationElement* element);
bool cachedIsOffscreen(IUIAutomationElement* element);

inline ElementRect toElementRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline RECT toRect(const ElementRect& r) { return {r.left, r.top, r.right, r.bottom}; }
