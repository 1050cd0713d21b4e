#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>

#include <memory>

#include "tools/uia_double/live_tree.h"

namespace uiadouble {

constexpr TEXTATTRIBUTEID kFirstTextAttributeId = 40000;
constexpr TEXTATTRIBUTEID kLastTextAttributeId = 40042;
constexpr TEXTATTRIBUTEID kFontNameAttributeId = 40005;
constexpr TEXTATTRIBUTEID kFontSizeAttributeId = 40006;
constexpr TEXTATTRIBUTEID kFontWeightAttributeId = 40007;
constexpr TEXTATTRIBUTEID kForegroundColorAttributeId = 40008;

// The text pattern object of an element with text; its document range reads
// the element's text attributes and name live.
HRESULT CreateTextPattern(const std::shared_ptr<Session>& session, const ElementKey& key, IUnknown** out);

}  // namespace uiadouble
