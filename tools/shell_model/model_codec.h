#pragma once
#include <cstdint>
#include <vector>

#include "tools/shell_model/model.h"

// The binary form in which the fake shell publishes its desktop to the double
// (shared::State::tree). Both sides are built from the same sources, so the
// form carries no version.

namespace fakeshell {

std::vector<uint8_t> SerializeDesktop(const Desktop& desktop);
bool DeserializeDesktop(const uint8_t* data, size_t size, Desktop& out);

}  // namespace fakeshell
