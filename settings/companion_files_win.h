#pragma once
#include <string>

// Told between a companion file's hash and its deletion, with its path: a
// test's seam to try to change the file in that moment.
class CompanionFileSeam {
public:
    virtual void AfterHash(const std::wstring& path) = 0;

protected:
    ~CompanionFileSeam() = default;
};

// Deletes from `folder` the files the release zip put beside the executable,
// each only when its bytes are still the shipped ones.
void RemoveShippedCompanionFiles(const std::wstring& folder, CompanionFileSeam* seam = nullptr);
