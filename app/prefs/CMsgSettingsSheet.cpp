/*
 * Builds the tabs of the message-window settings from a table and saves the edited record once the
 * pages have stored into it. The constructor puts the record into a file-wide pointer, because the
 * exchange and command procedures are plain functions that fetch it through Settings().
 * ShowMsgSettings makes the sheet and runs it modally; the base class's exchange comes first in
 * DoDataExchange, and only its success leads to Save.
 */
#include "CMsgSettingsSheet.h"

#include "CMsgWindowSettings.h"
#include "ControlHelpers.h"
#include "MsgSettingsPages.h"

namespace {

// Not owned, and not cleared when the sheet ends, so the record has to outlive every use of
// Settings().
CMsgWindowSettings* g_settings = nullptr;

struct PageRow {
    int titleId;
    const char16_t* title;
    int dialog;
    DlgPageCommandProc command;
    DlgPageExchangeProc exchange;
};

// GetPages appends the rows in this order. DlgPageNoCommand stands in for pages whose controls
// need no reaction before the store pass.
const PageRow kPages[] = {
    {47, u"History", msgprefs::kFormattingDialog, msgprefs::FormattingCommand, msgprefs::FormattingExchange},
    {122, u"Editor", msgprefs::kEditorDialog, msgprefs::EditorCommand, msgprefs::EditorExchange},
    {112, u"Smilies", msgprefs::kSmiliesDialog, msgprefs::SmiliesCommand, msgprefs::SmiliesExchange},
    {123, u"Replies", msgprefs::kRepliesDialog, DlgPageNoCommand, msgprefs::RepliesExchange},
    {124, u"Controlling", msgprefs::kControlDialog, DlgPageNoCommand, msgprefs::ControlExchange},
};

}  // namespace

CMsgSettingsSheet::CMsgSettingsSheet(HWND parent, CMsgWindowSettings* settings)
    : CTabDialog(parent, kApplyCancelMenu, 0)
{
    g_settings = settings;
}

CMsgWindowSettings* CMsgSettingsSheet::Settings() { return g_settings; }

bool CMsgSettingsSheet::GetPages(CJuxArray<DlgPageInfo>& pages)
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    for (const PageRow& row : kPages) {
        DlgPageInfo page;
        page.title = LocalizedText(row.titleId, row.title);
        page.module = module;
        page.dialogId = row.dialog;
        page.exchange = row.exchange;
        page.command = row.command;
        pages.Append(page);
    }
    return true;
}

int CMsgSettingsSheet::DoDataExchange(int direction)
{
    int result = CTabDialog::DoDataExchange(direction);
    // A zero result from the base class skips the save, as does any direction other than storing.
    if (direction == kDlgPageStore && result && g_settings)
        g_settings->Save();
    return result;
}

void ShowMsgSettings(HWND parent, CMsgWindowSettings* settings)
{
    // Without a record there is nothing to edit, so no sheet is made and g_settings keeps its
    // earlier value.
    if (!settings)
        return;
    CMsgSettingsSheet sheet(parent, settings);
    sheet.DoModal();
}
