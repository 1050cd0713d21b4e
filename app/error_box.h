#pragma once
#include "settings/message_table.h"

// The program's only user-visible failure: an ownerless error box with the
// message in the interface language.
void ShowErrorBox(MessageId id);
