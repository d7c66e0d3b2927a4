/*
 * Treats the menu bar as a toolbar and reads or changes its buttons through toolbar messages, with
 * texts taken from the language pack.
 */
#include "SoftKeys.h"

#include <commctrl.h>

#include "ProgramIds.h"
#include "ProgramText.h"

int SetSoftKeyText(HWND menuBar, int command, const WCHAR* text)
{
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    // Without TBIF_BYINDEX the message takes a command id, not a position. The cast below only
    // satisfies the structure's type, as setting a text does not write to it.
    info.dwMask = TBIF_TEXT;
    info.pszText = const_cast<WCHAR*>(text);
    return static_cast<int>(SendMessageW(menuBar, TB_SETBUTTONINFO, static_cast<WPARAM>(command),
                                         reinterpret_cast<LPARAM>(&info)));
}

void SetSoftKeyTextById(HWND menuBar, int command, int textId)
{
    CJuxString text;
    // The result can be ignored: on failure text stays empty and clears the caption.
    LookUpProgramText(textId, text);
    SetSoftKeyText(menuBar, command, static_cast<const WCHAR*>(text));
}

int GetSoftKeyCommand(HWND menuBar, int index)
{
    TBBUTTON button{};
    if (!SendMessageW(menuBar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return -1;
    return button.idCommand;
}

namespace {

bool Caption(int key, int first, int second, CJuxString& text)
{
    // Key 0 is the first caption and key 1 the second.
    if (key == 0)
        return LookUpProgramText(first, text);
    if (key == 1)
        return LookUpProgramText(second, text);
    return false;
}

}  // namespace

bool GetOkCancelCaption(int key, CJuxString& text) { return Caption(key, TXT_OK, TXT_CANCEL, text); }

bool GetUpdateCloseCaption(int key, CJuxString& text) { return Caption(key, TXT_UPDATE, TXT_CLOSE, text); }
