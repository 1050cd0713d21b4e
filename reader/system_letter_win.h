#pragma once

// The system's character-type table: C1_ALPHA for one UTF-16 code unit.
bool isSystemLetter(wchar_t c);
