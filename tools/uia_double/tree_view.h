#pragma once
#include <vector>

#include "tools/uia_double/conditions.h"
#include "tools/uia_double/live_tree.h"

// Navigation over a taskbar's element tree as UI Automation views it: an
// element that does not satisfy the view's condition is transparent, its
// children stand in its place.

namespace uiadouble {

ElementView ViewAt(const Located& context, const fakeshell::Element& element);

// The children of `parent` in the view of `filter` (every raw child when
// filter is null).
void ViewChildren(const Located& context, const fakeshell::Element& parent, const ConditionImpl* filter,
                  std::vector<const fakeshell::Element*>& out);

// The nearest ancestor of the located element in the view, the taskbar's own
// element counting always; null for the taskbar's element itself.
const fakeshell::Element* ViewParent(const Located& located, const ConditionImpl* filter);

// Elements in scope (element, children, descendants) of the view of `filter`
// in document order that satisfy the condition. Children are the view's
// children (those of a transparent child stand in its place).
void Search(const Located& located, int scope, const ConditionImpl& condition, const ConditionImpl* filter,
            std::vector<const fakeshell::Element*>& out);

}  // namespace uiadouble
