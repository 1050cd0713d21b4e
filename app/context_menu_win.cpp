#include "app/app.h"

// The menu itself lives in its own change.
void App::ShowContextMenu() {}
