#pragma once
#include <functional>
#include <string>

// Called between a companion file's hash and its deletion, with its path: a
// test's seam to try to change the file in that moment.
using CompanionFileSeam = std::function<void(const std::wstring& path)>;

// Deletes from `folder` the files the release zip put beside the executable,
// each only when its bytes are still the shipped ones.
void RemoveShippedCompanionFiles(const std::wstring& folder, const CompanionFileSeam& afterHash = {});
