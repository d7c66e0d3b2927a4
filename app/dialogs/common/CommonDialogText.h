// Texts the common dialogs share: their labels from the language pack with
// English fallbacks, and the captions of the "OK" and "Cancel" soft keys.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "CJuxString.h"

struct DialogLabel {
    int control;
    int textId;
    const WCHAR* english;
};

// Sets each control's text from the language pack, or its English text.
void SetDialogLabels(HWND dialog, std::initializer_list<DialogLabel> labels);

// Captions of the "OK" and "Cancel" soft keys (menu 138): key 0 text 208,
// key 1 text 209; 0 for any other key.
int OkCancelSoftKeyCap(int key, CJuxString& caption);
