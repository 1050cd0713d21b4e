/*
 * Builds the global marker name from an executable's identity and reads an open attempt's result
 * as running or not.
 */
#include "settings/running_instance_marker.h"

namespace {
constexpr unsigned long kErrorAccessDenied = 5;  // winerror.h

std::wstring Hex(uint64_t value) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text(16, L'0');
    // Digits fill from the right, lowest nibble first, always 16 of them: 0x1f gives
    // "000000000000001f".
    for (size_t i = text.size(); i-- > 0; value >>= 4) text[i] = kDigits[value & 0xF];
    return text;
}
}  // namespace

std::wstring InstanceMarkerName(const FolderIdentity& executable) {
    return L"Global\\Vornik.Kestrola.Instance." + Hex(executable.volumeSerial) + L"." + Hex(executable.fileIdHigh) +
           Hex(executable.fileIdLow);
}

bool MarkerSaysRunning(bool opened, unsigned long error) { return opened || error == kErrorAccessDenied; }
