#pragma once
#include "overlay/overlay_update.h"
#include "reader/taskbar_snapshot.h"

// The reader's snapshot entries as the placement and content rules take them.
IndicatorView IndicatorViewOf(const PrimaryIndicator& indicator);
TaskbarView ViewOf(const SecondaryTaskbarInfo& entry);
