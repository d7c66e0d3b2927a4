// Soft-key captions of the Vup plug-in's dialogs: "OK" on the left, "Cancel"
// on the right, from the language pack. 0, with no caption, for any other key
// and for a text the pack lacks (the dialog then shows "???").
#pragma once

#include "CJuxString.h"

int GetVupSoftKeyCap(int key, CJuxString& caption);
