#pragma once
#include <string>

// Deletes from `folder` the files the release zip put beside the executable,
// each only when its bytes are still the shipped ones.
void RemoveShippedCompanionFiles(const std::wstring& folder);
