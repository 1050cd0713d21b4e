#pragma once
#include <string>

// The text format cache key: the family as requested, "|", and the size in
// hundredths of a pixel rounded half away from zero, so sizes that differ by
// less than that share one format ("Segoe UI|1200" for 12.0).
std::wstring TextFormatKey(const std::wstring& family, float size);
