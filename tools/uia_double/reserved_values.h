#pragma once
#include <windows.h>
#include <ole2.h>

// Identities of the double's two reserved attribute values (what Windows gets
// from UiaGetReservedMixedAttributeValue and UiaGetReservedNotSupportedValue).
// Each object answers QueryInterface for its own id with itself, so a test can
// tell them apart; the program under test only sees a VT_UNKNOWN.

namespace fakeshell {

// {6F1D6C52-3A41-4E8B-9C6A-2B7E5D0A4F11}
constexpr GUID kMixedAttributeValueId = {
    0x6f1d6c52, 0x3a41, 0x4e8b, {0x9c, 0x6a, 0x2b, 0x7e, 0x5d, 0x0a, 0x4f, 0x11}};
// {6F1D6C52-3A41-4E8B-9C6A-2B7E5D0A4F12}
constexpr GUID kNotSupportedValueId = {
    0x6f1d6c52, 0x3a41, 0x4e8b, {0x9c, 0x6a, 0x2b, 0x7e, 0x5d, 0x0a, 0x4f, 0x12}};

}  // namespace fakeshell
