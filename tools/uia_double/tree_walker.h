#pragma once
#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>

#include <memory>

#include "tools/uia_double/live_tree.h"

namespace uiadouble {

// A tree walker over the view of `condition`. The parent of a taskbar's own
// element is none (S_OK and no element), as are missing children and
// siblings.
HRESULT CreateTreeWalker(const std::shared_ptr<Session>& session, IUIAutomationCondition* condition,
                         IUIAutomationTreeWalker** out);

}  // namespace uiadouble
