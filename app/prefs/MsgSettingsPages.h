// The pages of the message-window settings sheet; each edits one part of
// the record CMsgSettingsSheet::Settings() names.
#pragma once

#include <windows.h>

#include "CJuxArray.h"
#include "CJuxString.h"
#include "DlgPageInfo.h"

namespace msgprefs {

inline constexpr int kFormattingDialog = 147;
inline constexpr int kEditorDialog = 156;
inline constexpr int kSmiliesDialog = 157;
inline constexpr int kRepliesDialog = 161;
inline constexpr int kControlDialog = 162;

DlgPageResult FormattingExchange(HWND page, int direction, int itemId);
int FormattingCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult EditorExchange(HWND page, int direction, int itemId);
int EditorCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult SmiliesExchange(HWND page, int direction, int itemId);
int SmiliesCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult RepliesExchange(HWND page, int direction, int itemId);
DlgPageResult ControlExchange(HWND page, int direction, int itemId);

// Replies as the edit shows them: joined with CR LF; and back, one per
// non-empty line.
CJuxString JoinReplies(const CJuxArray<CJuxString>& replies);
void SplitReplies(const CJuxString& text, CJuxArray<CJuxString>& replies);

}  // namespace msgprefs
