#pragma once
#include <windows.h>

// UI Automation's own error codes (uiautomationcoreapi.h is not usable with
// every toolchain's headers).
namespace uiadouble {
constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE
constexpr HRESULT kTimeout = static_cast<HRESULT>(0x80131505);              // UIA_E_TIMEOUT
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);     // UIA_E_INVALIDOPERATION
}  // namespace uiadouble
