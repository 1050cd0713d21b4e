/*
 * Asks GetStringTypeW whether one UTF-16 code unit is alphabetic; a failed call counts as not a
 * letter.
 */
#include "reader/system_letter_win.h"

#include <windows.h>

bool isSystemLetter(wchar_t c) {
    WORD type = 0;
    return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_ALPHA) != 0;
}
