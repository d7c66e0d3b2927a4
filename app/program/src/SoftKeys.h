// Texts of a menu bar's soft keys, by the keys' commands.
#pragma once

#include <windows.h>

#include "CJuxString.h"

int SetSoftKeyText(HWND menuBar, int command, const WCHAR* text);
// Text textId of the main language pack; the empty text when the pack lacks it.
void SetSoftKeyTextById(HWND menuBar, int command, int textId);
// Command of the index-th soft key; -1 when there is none.
int GetSoftKeyCommand(HWND menuBar, int index);
// Captions of dialogs whose keys are OK/Cancel or Update/Close; false for
// other keys and when the pack lacks the text.
bool GetOkCancelCaption(int key, CJuxString& text);
bool GetUpdateCloseCaption(int key, CJuxString& text);
