// What the plug-in's small dialogs share: OK (command 1, from the soft key
// or the caption) stores the controls and ends the dialog with 1 when that
// succeeds; Cancel (command 2) ends it with 2. The background is the skin's.
#pragma once

#include <windows.h>

class CJuxModalDialog;

namespace VupDialogCommands {

// True when the message was OK or Cancel and is handled.
bool Handle(CJuxModalDialog& dialog, UINT message, WPARAM wParam);
// The skin's background brush, or null when the image service is not there.
HBRUSH SkinBrush();

}  // namespace VupDialogCommands
