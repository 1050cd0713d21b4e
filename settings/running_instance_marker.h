#pragma once
#include <string>

#include "settings/folder_identity.h"

// Every running instance holds a named object for its executable's identity
// in the global namespace, which every session sees: an instance of another
// user or of a remote session maps the same file but has no window that this
// session can find. Named by identity, not path, so that every spelling of
// the file meets the same name.
std::wstring InstanceMarkerName(const FolderIdentity& executable);

// Whether an open of the marker by name says it exists: it opened, or it
// exists but admits only its owner (another user's, or an elevated
// instance's) and so answers "access denied".
bool MarkerSaysRunning(bool opened, unsigned long error);
