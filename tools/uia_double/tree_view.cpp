/*
 * Computes UI Automation's filtered view of a located taskbar tree. An element that fails the
 * filter is transparent, so its children are taken in its place, and the taskbar's own element,
 * the first in the located path, is treated specially. ViewAt builds the view that conditions
 * test; the other functions walk raw children or the path under that rule.
 */
#include "tools/uia_double/tree_view.h"

#include <uiautomationclient.h>

namespace uiadouble {
namespace {

using fakeshell::Element;

// A null filter means the raw view, where every element is in view.
bool InView(const ElementView& view, const ConditionImpl* filter) { return !filter || filter->Matches(view); }

void SearchBelow(const Located& context, const Element& parent, bool deep, const ConditionImpl& condition,
                 const ConditionImpl* filter, std::vector<const Element*>& out) {
    for (const Element& child : parent.children) {
        const ElementView view = ViewAt(context, child);
        const bool inView = InView(view, filter);
        if (inView && condition.Matches(view)) out.push_back(&child);
        // A transparent child is always searched, since its children take its place; an in-view
        // child is searched only for descendants. For example, under children scope a hidden child
        // H adds its children B and C when they match.
        if (deep || !inView) SearchBelow(context, child, deep, condition, filter, out);
    }
}

}  // namespace

ElementView ViewAt(const Located& context, const Element& element) {
    ElementView view;
    view.element = &element;
    view.hwnd = context.hwnd;
    // Only the first element of the path, the taskbar's own element, counts as root.
    view.isRoot = &element == context.path.front();
    view.processId = context.processId;
    return view;
}

void ViewChildren(const Located& context, const Element& parent, const ConditionImpl* filter,
                  std::vector<const Element*>& out) {
    for (const Element& child : parent.children) {
        // Recursion stops at the first in-view element on each branch, so only the nearest visible
        // descendants are collected.
        if (!filter || filter->Matches(ViewAt(context, child)))
            out.push_back(&child);
        else
            ViewChildren(context, child, filter, out);
    }
}

const Element* ViewParent(const Located& located, const ConditionImpl* filter) {
    // Starts at the parent of the located element and walks up; with a one-element path the loop
    // never runs and the result is null.
    for (size_t i = located.path.size() - 1; i-- > 0;) {
        const Element* ancestor = located.path[i];
        // Index 0 is returned whether or not it matches the filter, so every non-root element has
        // a view parent.
        if (i == 0 || !filter || filter->Matches(ViewAt(located, *ancestor))) return ancestor;
    }
    return nullptr;
}

void Search(const Located& located, int scope, const ConditionImpl& condition, const ConditionImpl* filter,
            std::vector<const Element*>& out) {
    const Element& element = located.element();
    const ElementView view = ViewAt(located, element);
    // The starting element must pass the filter as well as the condition.
    if ((scope & TreeScope_Element) && InView(view, filter) && condition.Matches(view)) out.push_back(&element);
    if (scope & (TreeScope_Children | TreeScope_Descendants))
        SearchBelow(located, element, (scope & TreeScope_Descendants) != 0, condition, filter, out);
}

}  // namespace uiadouble
