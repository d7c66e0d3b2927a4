// Replies page of the message-window settings sheet: how replies are sent
// and offered, and the list itself, one reply per line.
#include "CMsgSettingsSheet.h"
#include "CMsgWindowSettings.h"
#include "MsgSettingsPages.h"
#include "PageControls.h"

namespace msgprefs {

namespace {

constexpr int kSendImmediately = 1153;
constexpr int kInContextMenu = 1155;
constexpr int kReplies = 1056;

}  // namespace

// Puts a line break before each reply but the first, so the text does not end in an empty line. An
// empty list gives an empty string.
CJuxString JoinReplies(const CJuxArray<CJuxString>& replies)
{
    CJuxString text;
    for (int i = 0; i < replies.Count(); ++i) {
        if (i > 0)
            text += CJuxString(u"\r\n");
        text += replies[i];
    }
    return text;
}

// The reverse of JoinReplies, except that empty lines are dropped. CR and LF each end a piece, so
// a CR LF pair leaves an empty piece between them, which is skipped. For "Yes\r\nNo" the cut at 3
// gives "Yes", the one at 4 gives nothing, and the end at 7 gives "No".
void SplitReplies(const CJuxString& text, CJuxArray<CJuxString>& replies)
{
    replies.RemoveAll();
    const WCHAR* units = text.GetUnits();
    int length = text.GetLength();
    int start = 0;
    // Runs one step past the last character so that a last line without a break is added too. The
    // length is tested before units[i] is read, so that extra step does not touch the text.
    for (int i = 0; i <= length; ++i) {
        if (i < length && units[i] != u'\r' && units[i] != u'\n')
            continue;
        // Compares positions only: a line of spaces is not empty and is kept as a reply.
        if (i > start)
            replies.Append(text.Substring(start, i - start));
        start = i + 1;
    }
    replies.Compress();
}

DlgPageResult RepliesExchange(HWND page, int direction, int)
{
    CMsgWindowSettings* settings = CMsgSettingsSheet::Settings();
    if (!settings)
        return prefs::Success();
    if (direction == kDlgPageLoad) {
        prefs::SetLabels(page, {{1154, 142, u"Send replies immediately"},
                                {1156, 143, u"Placed in context menu"},
                                {1152, 141, u"Predefined replies (one per lines):"}});
        prefs::SetChecked(page, kSendImmediately, settings->replyOptions.sendImmediately != 0);
        prefs::SetChecked(page, kInContextMenu, settings->replyOptions.inContextMenu != 0);
        if (settings->replies.Count() > 0)
            prefs::SetItemText(page, kReplies, JoinReplies(settings->replies));
    } else if (direction == kDlgPageStore) {
        // The three values go straight into the record without a setter. Writing them to the
        // settings store is left to the sheet, which calls Save after all pages have stored.
        settings->replyOptions.sendImmediately = prefs::IsChecked(page, kSendImmediately) ? 1 : 0;
        settings->replyOptions.inContextMenu = prefs::IsChecked(page, kInContextMenu) ? 1 : 0;
        SplitReplies(prefs::ItemText(page, kReplies), settings->replies);
    }
    return prefs::Success();
}

}  // namespace msgprefs
