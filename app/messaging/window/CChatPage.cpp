/*
 * Runs one chat page: the log on top, a text field along the bottom and an optional send button at
 * its right. The field is an EDIT window whose procedure is replaced, so keys, taps and menu
 * messages pass through InputProc before the control sees them. A change of text, font or page
 * size ends in UpdateInputHeight, which turns the line count and line height into a field height,
 * and LayoutControls then divides the page by it. Arrow keys at the ends of the text and Tab post
 * WM_NEXTDLGCTL to the page, where OnNextControl moves the focus.
 */
#include "CChatPage.h"

#include <algorithm>

#include <aygshell.h>
#include <commctrl.h>

#include "AppBackground.h"
#include "CAppearanceManager.h"
#include "CImageButton.h"
#include "CMessageWindow.h"
#include "CMsgWindowSettings.h"
#include "CSmileySet.h"
#include "ClPopupMenus.h"
#include "ColorScheme.h"
#include "MsgPopupMenu.h"
#include "MsgText.h"
#include "MsgWindowMessages.h"
#include "MsgWindowMetrics.h"
#include "SkinImages.h"
#include "SmileyMetrics.h"

namespace {

HINSTANCE MainModule() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)); }

// The EDIT class's own procedure, the same for every page.
WNDPROC g_editProc = nullptr;

constexpr int kInputId = 1001;

// The quick replies are numbered from CmdFirstReply upwards, so it has to stay last; a new fixed
// command goes before it.
enum ContextCommand : UINT { CmdCut = 2000, CmdCopy = 2001, CmdCopyAll = 2002, CmdPaste = 2003, CmdFirstReply = 2004 };

int TextLength(HWND edit) { return GetWindowTextLengthW(edit); }

void GetSelection(HWND edit, DWORD& start, DWORD& end)
{
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

}  // namespace

CChatPage::CChatPage(CMessageWindow* window)
    : CMenuBarWindow(MainModule(), window->GetHwnd(), IDD_MSG_CHATPAGE, -1), m_window(window)
{
    m_maxLines = window->GetSettings()->editor.maxLines;
}

CChatPage::~CChatPage()
{
    // The input goes with the page window, after this object's part is gone.
    if (m_input)
        SetWindowLongPtrW(m_input, GWLP_USERDATA, 0);
    m_sendButton.reset();
    // The view was given a raw pointer to m_historySource, so it is destroyed here, before the
    // page's members go.
    m_logView.reset();
}

HBRUSH CChatPage::GetBkBrush() { return GetAppBackgroundBrush(); }

void CChatPage::OnInitDialog()
{
    CMenuBarWindow::OnInitDialog();
    RECT client{};
    GetClientRect(m_hwnd, &client);
    m_logView = std::make_unique<CChatLogView>(MainModule(), m_hwnd, this, false, m_window->GetLogOptions());
    m_logView->Create(client);
    m_input = CreateWindowExW(0, u"EDIT", u"", 0x50A11004, client.left, client.top, client.right - client.left,
                              client.bottom - client.top, m_hwnd, reinterpret_cast<HMENU>(kInputId), MainModule(),
                              nullptr);
    if (m_input) {
        // The page pointer is stored before the procedure is replaced, because InputWndProc finds
        // the page through it from the first message on.
        SetWindowLongPtrW(m_input, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        g_editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_input, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CChatPage::InputWndProc)));
    }
    m_sendButton = std::make_unique<CImageButton>(m_hwnd, SkinImage::MessageSend, client);
    // The children were created with the whole client area as their rectangle. This call measures
    // the font and leads through UpdateInputHeight to LayoutControls, so it comes last, when all
    // of them exist.
    ApplyInputFont();
}

void CChatPage::AddItem(const ChatMessageItem& item)
{
    if (m_logView)
        m_logView->AddItem(item);
}

void CChatPage::SetMessageAck(int messageId, int picture)
{
    if (m_logView)
        m_logView->SetMessageAck(messageId, picture);
}

void CChatPage::SetHistorySource(std::unique_ptr<IChatLogSource> source, int stored)
{
    if (m_logView)
        m_logView->SetSource(source.get(), stored);
    // The view has been switched to the new source by now; this assignment destroys the old one,
    // which the view would otherwise still point to.
    m_historySource = std::move(source);
}

void CChatPage::AddStored(int count)
{
    if (m_logView)
        m_logView->AddStored(count);
}

void CChatPage::ClearLog()
{
    if (m_logView)
        m_logView->Clear();
}

// Kind 0 refreshes both parts, 1 the log alone and 2 the input field alone; other values do
// nothing.
void CChatPage::ApplySettings(int kind)
{
    if (kind == 0 || kind == 2)
        ApplyInputFont();
    if ((kind == 0 || kind == 1) && m_logView)
        m_logView->Relayout();
}

CJuxString CChatPage::PeekInputText() const
{
    const int length = TextLength(m_input);
    if (length <= 0)
        return CJuxString();
    // GetWindowTextW counts the terminator in the buffer size, so "hi" needs 3 units and is cut
    // back to 2 afterwards.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    GetWindowTextW(m_input, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return CJuxString(text.c_str());
}

// Takes the text out of the field and empties it; an empty field returns false and leaves the
// argument untouched. One line break at the end is dropped as two units, CR and LF: "ok\r\n" has 4
// units and becomes "ok", while a second break before it would stay.
bool CChatPage::GetInputText(CJuxString& text)
{
    if (TextLength(m_input) <= 0)
        return false;
    text = PeekInputText();
    const int length = text.GetLength();
    if (length > 0 && text.GetUnits()[length - 1] == u'\n')
        text = text.Substring(0, length >= 2 ? length - 2 : 0);
    ClearInput();
    return true;
}

// An empty field still counts as one line. The count is set by hand, so the field shrinks at once
// without waiting for an EN_UPDATE.
void CChatPage::ClearInput()
{
    SetWindowTextW(m_input, u"");
    m_lineCount = 1;
    UpdateInputHeight();
}

// Replaces the selection, or inserts at the caret when nothing is selected. FALSE means the EDIT
// control can't undo the insertion.
void CChatPage::InsertText(const WCHAR* text)
{
    SendMessageW(m_input, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

// Types the first code of the smiley: for one with the codes ":-)" and ":)" that is ":-)". An
// index outside the set, or a smiley without codes, is ignored.
void CChatPage::InsertSmiley(int index)
{
    CSmileySet* set = SmileyMetrics::CurrentSet();
    if (!set || index < 0 || index >= set->Count() || set->At(index)->codes.Count() == 0)
        return;
    InsertText(set->At(index)->codes[0]);
}

void CChatPage::Cut() { SendMessageW(m_input, WM_CUT, 0, 0); }
void CChatPage::Copy() { SendMessageW(m_input, WM_COPY, 0, 0); }
void CChatPage::Paste() { SendMessageW(m_input, WM_PASTE, 0, 0); }

// WM_COPY takes just the selection, so the whole text is selected for a moment and the user's
// range is put back afterwards.
void CChatPage::CopyAll()
{
    if (TextLength(m_input) <= 0)
        return;
    DWORD start = 0;
    DWORD end = 0;
    GetSelection(m_input, start, end);
    SendMessageW(m_input, EM_SETSEL, 0, -1);
    SendMessageW(m_input, WM_COPY, 0, 0);
    SendMessageW(m_input, EM_SETSEL, start, end);
}

// EM_GETSEL gives the two ends in ascending order and doesn't tell which one the caret is at. With
// a selection, the caret's pixel position is therefore turned back into a character index, which
// EM_CHARFROMPOS returns in the low word.
int CChatPage::GetCaretCharIndex()
{
    DWORD start = 0;
    DWORD end = 0;
    GetSelection(m_input, start, end);
    if (start == end)
        return static_cast<int>(start);
    POINT caret{};
    if (!GetCaretPos(&caret))
        return 0;
    LRESULT at = SendMessageW(m_input, EM_CHARFROMPOS, 0, MAKELPARAM(caret.x, caret.y));
    return LOWORD(at);
}

// Width the text field leaves free for the button. It is X(1) less than the button's own X(40), so
// the two overlap by that strip; without the button the field takes the full width.
int CChatPage::SendButtonRoom() const
{
    return m_window->GetSettings()->editor.showSendButton ? MsgMetrics::X(40) - MsgMetrics::X(1) : 0;
}

void CChatPage::ApplyInputFont()
{
    HFONT font = m_window->GetSettings()->GetEditFontHandle();
    HDC dc = GetDC(m_input);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_input, dc);
    // If measuring fails the metrics stay zero, and the minimum of 1 keeps the line height usable.
    m_lineHeight = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
    if (font)
        SendMessageW(m_input, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // UpdateInputHeight may have lowered m_maxLines for want of room, so the limit is read from
    // the settings again before each new calculation here.
    m_maxLines = m_window->GetSettings()->editor.maxLines;
    UpdateInputHeight();
}

// Works out the field height from m_lineCount, m_lineHeight and m_maxLines, sets the scroll bar
// and lays the page out again if needed. With lines of 16, a margin of 10 and a limit of 4, three
// lines give 58 without a bar, and six lines give 74 with one. m_lineHeight must be measured
// first, which ApplyInputFont does.
void CChatPage::UpdateInputHeight()
{
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW system{};
    GetTextMetricsW(dc, &system);
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    const int systemLine = system.tmHeight + system.tmExternalLeading;
    // Two borders plus half of the smaller line height: with a border of 1 and lines of 16 and 20
    // that is 2 + 8 = 10.
    const int margin = 2 * GetSystemMetrics(SM_CYBORDER) + std::min(m_lineHeight, systemLine) / 2;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    // A field of this height still leaves the log Y(20), because LayoutControls lets the log
    // overlap the field by Y(1).
    const int room = client.bottom - client.top - MsgMetrics::Y(20) + MsgMetrics::Y(1);
    int height;
    bool redo;
    if (m_lineCount <= m_maxLines) {
        height = m_lineCount * m_lineHeight + margin;
        m_inputScrollBar = false;
        redo = true;
    } else {
        height = m_maxLines * m_lineHeight + margin;
        m_inputScrollBar = true;
        // Past the limit the field stops growing, so further lines change the scroll range but
        // need no new layout.
        redo = height != m_inputHeight;
    }
    // Too little room: lines are taken off until the field fits, but one line is kept even if it
    // doesn't. With lines of 16, a margin of 10, six lines and a room of 50, the height goes 106,
    // 90, 74, 58, 42 and ends at two lines. That becomes m_maxLines until the settings are read
    // again.
    if (room < height) {
        int lines = m_lineCount;
        height = lines * m_lineHeight + margin;
        while (height > room && lines > 1) {
            height -= m_lineHeight;
            --lines;
        }
        m_maxLines = lines;
        m_inputScrollBar = true;
        redo = true;
    }
    m_inputHeight = height;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    // The range is the height of the whole text and the page is the visible part, such as 106 and
    // 74 for six lines with a limit of four. Without a bar both stay 0, which makes Windows hide
    // it.
    if (m_inputScrollBar) {
        info.nMax = m_lineCount * m_lineHeight + margin;
        info.nPage = static_cast<UINT>(m_inputHeight);
    }
    SetScrollInfo(m_input, SB_VERT, &info, TRUE);
    if (redo)
        LayoutControls();
}

void CChatPage::LayoutControls()
{
    RECT r{};
    GetClientRect(m_hwnd, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const bool showSend = m_window->GetSettings()->editor.showSendButton != 0;
    if (m_logView)
        m_logView->MoveAndResize(0, 0, width, height - m_inputHeight + MsgMetrics::Y(1));
    MoveWindow(m_input, 0, r.bottom - m_inputHeight, width - SendButtonRoom(), m_inputHeight, TRUE);
    if (m_sendButton) {
        m_sendButton->MoveAndResize(r.right - MsgMetrics::X(40), r.bottom - m_inputHeight, MsgMetrics::X(40),
                                    m_inputHeight);
        m_sendButton->Show(showSend ? 1 : 0);
    }
}

void CChatPage::OnWindowPosChanged(WINDOWPOS* pos)
{
    // Size messages can arrive before OnInitDialog has made the field, and pure moves change
    // nothing inside the page.
    if (!pos || (pos->flags & SWP_NOSIZE) || !m_input)
        return;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    RECT input{};
    GetWindowRect(m_input, &input);
    const int wanted = client.right - client.left - SendButtonRoom();
    if (input.right - input.left != wanted) {
        SetWindowPos(m_input, nullptr, 0, 0, wanted, m_inputHeight, SWP_NOMOVE | SWP_NOZORDER);
        // A new width wraps the text differently, so the lines are counted after the field has
        // been resized, not before.
        m_lineCount = static_cast<int>(SendMessageW(m_input, EM_GETLINECOUNT, 0, 0));
    }
    m_maxLines = m_window->GetSettings()->editor.maxLines;
    UpdateInputHeight();
    // Called directly because UpdateInputHeight skips the layout when the field is past its limit
    // and keeps its height, although the page itself has changed size.
    LayoutControls();
}

// Steps through log, field and button from the one that has the focus, passing over those that are
// absent or hidden. From the field forwards with the button hidden, the loop finds nothing and the
// message window takes over. The same happens when none of the three has the focus, as the index
// stays -1 and the loop doesn't start.
bool CChatPage::OnNextControl(WPARAM previous)
{
    HWND focus = GetFocus();
    HWND log = m_logView ? static_cast<HWND>(*m_logView) : nullptr;
    HWND send = m_sendButton ? static_cast<HWND>(*m_sendButton) : nullptr;
    const bool sendShown = send && IsWindowVisible(send);
    HWND order[3] = {log, m_input, sendShown ? send : nullptr};
    int at = -1;
    for (int i = 0; i < 3; ++i) {
        if (order[i] && order[i] == focus)
            at = i;
    }
    for (int i = at + (previous ? -1 : 1); at >= 0 && i >= 0 && i < 3; i += previous ? -1 : 1) {
        if (order[i]) {
            SetFocus(order[i]);
            return true;
        }
    }
    // Out of the page: the message window's tab stops around it.
    m_window->MoveFocusOutOfPage(previous != 0);
    return true;
}

INT_PTR CChatPage::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        SetFocus(m_input);
        return 1;
    case WM_NEXTDLGCTL:
        // With lParam 0 the message asks for the next or previous control; otherwise wParam is a
        // window handle, and the base class deals with it.
        if (lParam == 0)
            return OnNextControl(wParam) ? 1 : 0;
        break;
    case WM_CHAR: {
        SetFocus(m_input);
        LRESULT result = SendMessageW(m_input, WM_CHAR, wParam, lParam);
        // A dialog procedure returns just whether it handled the message; the message's own result
        // has to go through DWLP_MSGRESULT.
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
        return 1;
    }
    case WM_COMMAND:
        // EN_UPDATE arrives before the changed text is drawn, so the field has its new height by
        // the time the line appears.
        if (reinterpret_cast<HWND>(lParam) == m_input && m_input && HIWORD(wParam) == EN_UPDATE) {
            int lines = static_cast<int>(SendMessageW(m_input, EM_GETLINECOUNT, 0, 0));
            if (lines != m_lineCount) {
                m_lineCount = lines;
                UpdateInputHeight();
            }
            return 1;
        }
        if (m_sendButton && reinterpret_cast<HWND>(lParam) == static_cast<HWND>(*m_sendButton) &&
            HIWORD(wParam) == 0) {
            m_window->Send();
            return 1;
        }
        break;
    case WM_VSCROLL:
    case WM_SMILIES_CHANGED:
        if (m_logView)
            SendMessageW(*m_logView, message, wParam, lParam);
        return 1;
    case WM_CTLCOLOREDIT:
        if (reinterpret_cast<HWND>(lParam) == m_input) {
            const ColorScheme* colors = CAppearanceManager::Instance()
                                            ? CAppearanceManager::Instance()->GetColorScheme()
                                            : &DefaultColorScheme;
            // This sets the text colour alone; the brush that the message has to return is left to
            // the base class below.
            SetTextColor(reinterpret_cast<HDC>(wParam), colors->Get(SchemeColor::EditingText));
        }
        break;
    default:
        break;
    }
    return CMenuBarWindow::DialogProc(message, wParam, lParam);
}

// The destructor clears the stored pointer while the EDIT window still lives, so the messages of
// its last moments go straight to the control's own procedure.
LRESULT CChatPage::InputWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* page = reinterpret_cast<CChatPage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!page)
        return g_editProc ? CallWindowProcW(g_editProc, hwnd, message, wParam, lParam) : 0;
    return page->InputProc(message, wParam, lParam);
}

// Returns true when the key is used up and must not reach the control. At either end of the text
// the arrows leave the field. Down on the last line first goes to the end of the text, and Up on
// the first line to its start: in "ab" with the caret after "a", one Down moves behind "b" and the
// next leaves.
bool CChatPage::OnInputKey(WPARAM key)
{
    const int length = TextLength(m_input);
    const int caret = GetCaretCharIndex();
    DWORD start = 0;
    DWORD end = 0;
    GetSelection(m_input, start, end);
    // The end of a selection away from the caret.
    const int anchor = start == end ? caret : (static_cast<int>(start) == caret ? static_cast<int>(end) : static_cast<int>(start));
    switch (key) {
    case VK_RIGHT:
    case VK_DOWN:
        if (caret >= length) {
            // Posted rather than sent, so the focus moves after this key message has been
            // finished.
            PostMessageW(m_hwnd, WM_NEXTDLGCTL, 0, 0);
            return true;
        }
        if (key == VK_DOWN) {
            const int line = static_cast<int>(SendMessageW(m_input, EM_LINEFROMCHAR, caret, 0));
            const int lines = static_cast<int>(SendMessageW(m_input, EM_GETLINECOUNT, 0, 0));
            if (line == lines - 1) {
                // EM_SETSEL takes the fixed end first and the caret end second. With 3 to 6
                // selected, the caret at 6 and a length of 10, the selection becomes 3 to 10.
                SendMessageW(m_input, EM_SETSEL, start == end ? length : anchor, length);
                return true;
            }
        }
        return false;
    case VK_LEFT:
    case VK_UP:
        if (caret == 0) {
            PostMessageW(m_hwnd, WM_NEXTDLGCTL, 1, 0);
            return true;
        }
        if (key == VK_UP && SendMessageW(m_input, EM_LINEFROMCHAR, caret, 0) == 0) {
            SendMessageW(m_input, EM_SETSEL, start == end ? 0 : anchor, 0);
            return true;
        }
        return false;
    case VK_TAB:
        PostMessageW(m_hwnd, WM_NEXTDLGCTL, 0, 0);
        return true;
    default:
        return false;
    }
}

LRESULT CChatPage::InputProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS: {
        // The control handles the focus first, since that is where it creates its caret; the caret
        // is then put behind the text and scrolled into view.
        LRESULT result = CallWindowProcW(g_editProc, m_input, message, wParam, lParam);
        const int length = TextLength(m_input);
        SendMessageW(m_input, EM_SETSEL, length, length);
        SendMessageW(m_input, EM_SCROLLCARET, 0, 0);
        return result;
    }
    case WM_GETDLGCODE:
        return 0x83;
    case WM_KEYDOWN:
        if (OnInputKey(wParam))
            return 0;
        break;
    case WM_CHAR:
        // OnInputKey has already used Tab to move the focus; its character would otherwise be
        // typed into the text.
        if (wParam == u'\t')
            return 0;
        if (wParam == u'\r' && m_window->GetSettings()->editor.sendOnEnter) {
            m_window->Send();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        // A field that has the focus already gets no WM_SETFOCUS from this, so its selection
        // survives for Cut and Copy in the menu.
        SetFocus(m_input);
        SHRGINFO gesture{};
        gesture.cbSize = sizeof gesture;
        gesture.hwndClient = m_input;
        gesture.ptDown = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        gesture.dwFlags = SHRG_RETURNCMD;
        // SHRecognizeGesture waits to see whether the stylus is held down. A held tap opens the
        // menu and ends here; a short one goes on to the control, which places the caret.
        if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU) {
            POINT screen = gesture.ptDown;
            ClientToScreen(m_input, &screen);
            ShowContextMenu(screen.x, screen.y);
            return 0;
        }
        break;
    }
    case WM_CONTEXTMENU:
        ShowContextMenu(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MEASUREITEM:
        // A zero wParam means the message comes from a menu. The context menu has the field as its
        // owner window, so its items are measured and drawn here.
        if (wParam == 0) {
            MeasureMenuItem(m_input, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            return 1;
        }
        break;
    case WM_DRAWITEM:
        if (wParam == 0) {
            DrawMenuItem(m_input, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 1;
        }
        break;
    default:
        break;
    }
    return CallWindowProcW(g_editProc, m_input, message, wParam, lParam);
}

void CChatPage::FillContextMenu(CMenuInfo& menu)
{
    CMsgWindowSettings* settings = m_window->GetSettings();
    if (settings->replies.Count() > 0) {
        // The replies stand directly in the menu or in a submenu, depending on the settings; their
        // ids start at CmdFirstReply in both cases, so RunContextCommand needn't know which.
        if (settings->replyOptions.inContextMenu) {
            settings->AddRepliesToMenu(menu, CmdFirstReply);
        } else {
            CMenuInfo replies;
            settings->AddRepliesToMenu(replies, CmdFirstReply);
            CMenuItemInfo item(MsgText(113, u"Reply"), replies);
            item.icons.Append(SkinImage::Reply);
            menu.Append(item);
        }
        menu.Append(CMenuItemInfo(CMenuItemInfo::Separator));
    }
    struct Entry {
        int text;
        const char16_t* fallback;
        UINT id;
        int picture;
    } entries[] = {{114, u"Cut", CmdCut, SkinImage::Cut},
                   {115, u"Copy", CmdCopy, SkinImage::Copy},
                   {116, u"Copy all", CmdCopyAll, SkinImage::Copy},
                   {117, u"Paste", CmdPaste, SkinImage::Paste}};
    for (const Entry& entry : entries) {
        CMenuItemInfo item(MsgText(entry.text, entry.fallback), static_cast<DWORD>(entry.id), 0);
        item.icons.Append(entry.picture);
        menu.Append(item);
    }
}

void CChatPage::ShowContextMenu(int x, int y)
{
    CMenuInfo menu;
    FillContextMenu(menu);
    // RunContextCommand passes the same 2000 to FindMenuItem, so the two numbers have to change
    // together.
    int nextId = 2000;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    if (!popup)
        return;
    DWORD start = 0;
    DWORD end = 0;
    GetSelection(m_input, start, end);
    if (TextLength(m_input) <= 0)
        EnableMenuItem(popup, CmdCopyAll, MF_BYCOMMAND | MF_GRAYED);
    if (start == end) {
        EnableMenuItem(popup, CmdCut, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(popup, CmdCopy, MF_BYCOMMAND | MF_GRAYED);
    }
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT))
        EnableMenuItem(popup, CmdPaste, MF_BYCOMMAND | MF_GRAYED);
    UINT command = TrackMsgPopup(popup, TPM_RETURNCMD, x, y, m_input);
    // The menu description is still needed here, because a chosen reply's text is read from it.
    RunContextCommand(command, menu);
    DestroyMenu(popup);
}

void CChatPage::RunContextCommand(UINT command, const CMenuInfo& menu)
{
    // TrackMsgPopup is asked to return the chosen command, and 0, the result when nothing is
    // chosen, ends here.
    if (command < 2000)
        return;
    switch (command) {
    case CmdCut:
        Cut();
        return;
    case CmdCopy:
        Copy();
        return;
    case CmdCopyAll:
        CopyAll();
        return;
    case CmdPaste:
        Paste();
        return;
    default:
        break;
    }
    const CMenuItemInfo* item = FindMenuItem(menu, command, 2000);
    if (!item)
        return;
    // The reply replaces a selection or joins what is already typed, and it has to be in the field
    // before Send is called.
    InsertText(item->text);
    if (m_window->GetSettings()->replyOptions.sendImmediately)
        m_window->Send();
}
