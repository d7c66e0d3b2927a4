/*
 * Shows a chat log of which only a continuous run of entries is laid out at a time. m_log numbers
 * the whole log, while m_document holds the m_windowCount entries from m_first on; these three
 * must change together. Scrolling or moving the caret past either end loads another step there and
 * may drop entries at the other end. The selection points and the results of searches are in
 * document coordinates, so whatever moves the entries vertically also has to shift the selection
 * and the scroll position. The document in turn asks this class for fonts, colours, smileys and
 * text widths.
 */
#include "CChatLogView.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "CAnimationManager.h"
#include "CAppearanceManager.h"
#include "CHostDC.h"
#include "ClPopupMenus.h"
#include "ColorScheme.h"
#include "HIDPI.h"
#include "TextSearch.h"
#include "aygshell.h"
#include "shellapi.h"

namespace {

constexpr DWORD kStyle = 0x10a10000;  // visible, border, vertical scroll bar, tab stop
constexpr int kSkinCopy = 34;
constexpr int kSkinQuote = 36;

bool ShiftDown()
{
    // GetKeyState sets the top bit while a key is down, which makes the result negative.
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_LSHIFT) < 0 || GetKeyState(VK_RSHIFT) < 0;
}

CJuxString MenuText(int id, const WCHAR* fallback)
{
    CJuxString text;
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    if (appearance && appearance->GetString(id, text))
        return text;
    return CJuxString(fallback);
}

bool Contains(const CJuxString& text, const WCHAR* needle, int length, const FindOptions& options)
{
    return Layout::FindText(static_cast<const WCHAR*>(text), text.GetLength(), 0, needle, length, options) >= 0;
}

}  // namespace

// The options are kept by pointer, so the caller's object must outlive the view or be replaced
// through SetOptions. Without one, the view owns a set of defaults.
CChatLogView::CChatLogView(HINSTANCE instance, HWND parent, IChatLogOwner* owner, bool noSmileys,
                           const ChatLogOptions* options)
    : CScrollWnd(instance, parent, 0), m_owner(owner), m_options(options), m_noSmileys(noSmileys)
{
    if (!m_options) {
        m_defaults = std::make_unique<CChatLogDefaults>();
        m_options = &m_defaults->Get();
    }
    m_scrollStep = std::abs(m_options->textFontHeight);
    m_document = std::make_unique<CLayoutDocument>(this, noSmileys);
}

CChatLogView::~CChatLogView()
{
    if (m_autoScroll && m_hWnd)
        KillTimer(m_hWnd, kAutoScrollTimer);
    // The smiley windows go before the view's own window.
    m_document.reset();
}

int CChatLogView::Create(const RECT& rect)
{
    return CWnd::Create(kStyle, rect);
}

// Null is ignored. The pointer is switched before the defaults are released, so it does not point
// to freed fonts in between. No new layout is made here.
void CChatLogView::SetOptions(const ChatLogOptions* options)
{
    if (options) {
        m_options = options;
        m_defaults.reset();
    }
}

// ---- What the layout asks ----------------------------------------------------------

const ChatLogOptions& CChatLogView::GetOptions()
{
    return *m_options;
}

HFONT CChatLogView::GetFont(LayoutFont font)
{
    HFONT f = font == LayoutFont::Name ? m_options->nameFont
              : font == LayoutFont::Time ? m_options->timeFont
                                         : m_options->textFont;
    return f ? f : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Fills n + 1 widths: widths[i] is the extent of the first i units, so characters 5, 6 and 7
// pixels wide give 0, 5, 11, 18. The height comes from the font, so empty text still has one.
int CChatLogView::MeasureText(HDC dc, LayoutFont font, const WCHAR* text, int n, int* widths)
{
    CFontSelection selection(dc, GetFont(font));
    widths[0] = 0;
    SIZE size{0, 0};
    if (n > 0) {
        GetTextExtentExPointW(dc, text, n, -1, nullptr, widths + 1, &size);
    }
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight ? tm.tmHeight : size.cy;
}

COLORREF CChatLogView::GetColor(int entry)
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    const ColorScheme* scheme = appearance ? appearance->GetColorScheme() : nullptr;
    return scheme ? scheme->Get(entry) : DefaultColorScheme.Get(entry);
}

// The animation manager goes first: if there is one, its answer counts, even null, and the still
// pictures are not asked for.
CSmileySet* CChatLogView::GetSmileys()
{
    if (m_noSmileys)
        return nullptr;
    if (CAnimationManager* animation = CAnimationManager::Instance())
        return animation->GetSmileySet();
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    return appearance ? appearance->GetSmileySet() : nullptr;
}

void CChatLogView::DrawPicture(int image, HDC dc, const RECT& rect, BYTE alpha)
{
    if (CAppearanceManager* appearance = CAppearanceManager::Instance())
        appearance->DrawImage(static_cast<unsigned>(image), dc, rect.left, rect.top, rect.right, rect.bottom, true, alpha);
}

void CChatLogView::OpenLink(const WCHAR* target)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Keeps the system's own error box away, since a failure is reported below with our text.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpFile = target;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        return;
    if (CAppearanceManager* appearance = CAppearanceManager::Instance())
        appearance->Warn(appearance->Text(251, u"No program could open the link ") + CJuxString(target));
}

HBRUSH CChatLogView::GetBkBrush()
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    HBRUSH brush = appearance ? appearance->GetBackgroundBrush(0) : nullptr;
    return brush ? brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

// ---- Layout and scrolling --------------------------------------------------------------

int CChatLogView::LineHeight()
{
    // Font heights may be negative, hence the absolute value. A height of 12 at 192 dpi gives
    // (2304 + 48) / 96 = 24 pixels.
    const int v = std::abs(m_options->textFontHeight);
    return (v * g_HIDPI_LogPixelsY + 48) / 96;
}

int CChatLogView::DocumentHeight() const
{
    return m_document->GetRect().bottom;
}

void CChatLogView::OnCreate()
{
    CScrollWnd::OnCreate();
    // Margins of 3 pixels at the sides and 1 at the top. The bottom is only a starting value: the
    // height follows from the layout.
    RECT rect{3, 1, GetClientWidth() - 3, 1};
    m_document->Layout(rect);
}

void CChatLogView::SetSource(IChatLogSource* source, int stored)
{
    m_log.Reset(source, stored);
    ShowNewest();
}

void CChatLogView::AddStored(int count)
{
    if (count <= 0)
        return;
    m_log.AppendStored(count);
    ShowNewest();
}

// Adds an item at the end of the log and scrolls there, wherever the view stood before; kinds that
// are no entries are ignored.
void CChatLogView::AddItem(const ChatMessageItem& item)
{
    if (!CChatLogEntries::IsEntry(item.kind))
        return;
    // The document can only grow at its end, so a window that stops short of the newest entry is
    // moved there first. This comes before the item is put into the log, otherwise ShowFrom would
    // lay it out too and it would appear twice.
    if (Detached())
        ShowFrom(std::max(0, m_log.Count() - kWindowEntries));
    m_log.Append(item);
    m_document->AddItem(item);
    ++m_windowCount;
    FollowShift(-TrimOlder());
    const int height = DocumentHeight();
    // The position asked for lies beyond the last full page, which brings the view to the bottom.
    SetScrollInfo(0, height + 11, GetClientHeight(), height + 1);
    OnScroll();
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CChatLogView::Relayout()
{
    // A log shown at its end stays there (its scroll bar coming when the
    // newest items are added lays it out again, narrower and taller).
    const bool atEnd = GetScrollPos() + GetScrollPage() >= DocumentHeight() + 10;
    RECT rect{3, 1, GetClientWidth() - 3, 1};
    m_document->Layout(rect);
    if (atEnd)
        SetScrollInfo(0, rect.bottom + 10, GetClientHeight(), rect.bottom + 10);
    else
        SetScrollInfo(0, rect.bottom + 10, GetClientHeight());
    OnScroll();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    m_scrollStep = std::abs(m_options->textFontHeight);
}

void CChatLogView::Clear()
{
    // Everything is emptied before Relayout, because that ends in OnScroll, which would load older
    // entries if m_first were still above 0.
    m_document->Clear();
    m_selStart = m_selEnd = POINT{0, 0};
    // What was cleared is not loaded again.
    m_log.Clear();
    m_first = 0;
    m_windowCount = 0;
    Relayout();
}

// The log is marked so that the picture survives when the entry is dropped from the window and
// loaded again; the document is marked for what is laid out now.
void CChatLogView::SetMessageAck(int messageId, int picture)
{
    m_log.SetMessageAck(messageId, picture);
    m_document->SetMessageAck(messageId, picture);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CChatLogView::OnScroll()
{
    // Loading changes the scroll range and may lead back here. The flag keeps such a nested call
    // from loading a further step while m_first and m_windowCount are being changed.
    if (!m_paging) {
        m_paging = true;
        const int position = GetScrollPos();
        if (position <= 0 && m_first > 0)
            LoadOlder();
        else if (Detached() && position + GetScrollPage() >= DocumentHeight() + 11)
            LoadNewer();
        m_paging = false;
    }
    MoveImageWindowsLater();
    UpdateCaret();
}

// Smiley windows are only moved at the next paint, so several scroll steps before it cost one
// move.
void CChatLogView::MoveImageWindowsLater()
{
    m_document->SetScrollPosition(GetScrollPos());
    m_windowsMoved = true;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- The window of laid-out entries ------------------------------------------------------

// The window from log entry `first` on, laid out again from scratch.
void CChatLogView::ShowFrom(int first)
{
    m_document->Clear();
    // The old points mean nothing in the new layout, so the selection goes with it.
    m_selStart = m_selEnd = POINT{0, 0};
    m_first = std::clamp(first, 0, m_log.Count());
    m_windowCount = std::min(kWindowEntries, m_log.Count() - m_first);
    std::vector<ChatMessageItem> items;
    m_log.Load(m_first, m_windowCount, items);
    for (const ChatMessageItem& item : items)
        m_document->AddItem(item);
}

// The newest entries of the log, scrolled to the end.
void CChatLogView::ShowNewest()
{
    ShowFrom(std::max(0, m_log.Count() - kWindowEntries));
    const int height = DocumentHeight();
    SetScrollInfo(0, height + 11, GetClientHeight(), height + 1);
    OnScroll();
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Keeps the scroll position and the selection on the entries that moved by dy.
void CChatLogView::FollowShift(int dy)
{
    if (dy == 0)
        return;
    // dy is negative when entries above were dropped and positive when older ones were put in.
    // With dy = -120 a scroll position of 300 becomes 180, while a selection point at y = 100 lay
    // in the dropped part and is held at the top of the document.
    const int top = m_document->GetRect().top;
    for (POINT* p : {&m_selStart, &m_selEnd})
        p->y = std::max(p->y + dy, top);
    const int height = DocumentHeight();
    SetScrollInfo(0, height + 11, GetClientHeight(), GetScrollPos() + dy);
    MoveImageWindowsLater();
}

// Puts up to kReloadStep older entries above the window and answers how far the old ones moved
// down. The last step may be shorter: with m_first at 30 and a longer step, entries 0 to 29 are
// loaded.
int CChatLogView::LoadOlder()
{
    if (m_first <= 0)
        return 0;
    const int first = std::max(0, m_first - kReloadStep);
    std::vector<ChatMessageItem> items;
    m_log.Load(first, m_first - first, items);
    m_windowCount += m_first - first;
    m_first = first;
    const int dy = m_document->PrependItems(items);
    // Before TrimNewer, which sets the scroll bar again from the current position and so needs the
    // shifted one.
    FollowShift(dy);
    TrimNewer();
    return dy;
}

// Adds up to kReloadStep newer entries below the window. The answer is 0 or negative, since only
// dropping old entries at the top moves the rest.
int CChatLogView::LoadNewer()
{
    if (!Detached())
        return 0;
    const int first = WindowEnd();
    const int count = std::min(kReloadStep, m_log.Count() - first);
    std::vector<ChatMessageItem> items;
    m_log.Load(first, count, items);
    for (const ChatMessageItem& item : items)
        m_document->AddItem(item);
    m_windowCount += count;
    const int dy = -TrimOlder();
    FollowShift(dy);
    // FollowShift does nothing for 0, so the scroll range has to be extended for the new entries
    // here.
    if (dy == 0)
        SetScrollInfo(0, DocumentHeight() + 11, GetClientHeight(), GetScrollPos());
    return dy;
}

// Drops the oldest entries over the window; answers how far the rest moved up.
int CChatLogView::TrimOlder()
{
    const int count = m_document->GetCount();
    // The window may grow by a whole step before it is cut back, so that entries are dropped in
    // batches rather than one with each new message. With a window of 100 and a step of 50, say,
    // 150 entries stay and 151 are cut to 100.
    if (count <= kWindowEntries + kReloadStep)
        return 0;
    const int n = count - kWindowEntries;
    const int dy = m_document->RemoveEntries(0, n);
    m_first += n;
    m_windowCount -= n;
    return dy;
}

// Drops the newest entries over the window (the log keeps them).
void CChatLogView::TrimNewer()
{
    const int count = m_document->GetCount();
    if (count <= kWindowEntries + kReloadStep)
        return;
    const int n = count - kWindowEntries;
    // m_first stays as it is, since the entries go from the end. Nothing above them moves, so the
    // scroll position is kept too.
    m_windowCount -= n;
    m_document->RemoveEntries(count - n, n);
    SetScrollInfo(0, DocumentHeight() + 11, GetClientHeight(), GetScrollPos());
}

void CChatLogView::OnWindowPosChanged(WINDOWPOS* pos)
{
    const RECT& doc = m_document->GetRect();
    // The 6 are the two side margins: a client width of 240 fits a document 234 wide. Only another
    // width changes the line breaks and needs a new layout.
    if (GetClientWidth() != doc.right - doc.left + 6) {
        Relayout();
        return;
    }
    const int page = GetScrollPage();
    const int height = GetClientHeight();
    // The scroll page still holds the height from before the change. At position 300, going from
    // 200 to 150 pixels gives 350, so the bottom edge stays at 500.
    if (height != page) {
        // Keep the bottom of the shown part where it was.
        const int position = GetScrollPos() + page - height;
        SetScrollInfo(0, DocumentHeight() + 11, height, position);
        OnScroll();
    }
}

void CChatLogView::OnPaint(CJuxDrawContext* context)
{
    if (m_windowsMoved) {
        // Cleared before the move, so a scroll during it is not lost but sets the flag for the
        // next paint.
        m_windowsMoved = false;
        m_document->MoveImageWindows(GetScrollPos());
    }
    m_document->Draw(context->hdc, GetScrollPos());
}

// ---- Search -------------------------------------------------------------------------

void CChatLogView::Find(const WCHAR* text, const FindOptions& options)
{
    // Without this the search would go on from the last occurrence instead of starting anew.
    m_document->ResetFind();
    const int y = FindInLog(text, options, true);
    if (y >= 0) {
        SetScrollPos(y);
        OnScroll();
    }
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Log entries [from, from + count), counted round the log's end, that hold
// the text: the window moves to the first of them and the search goes on
// there.
int CChatLogView::FindOutside(int from, int count, const WCHAR* text, const FindOptions& options)
{
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    const int total = m_log.Count();
    for (int done = 0; done < count && total > 0;) {
        // In a log of 100 entries, 30 from entry 90 on are read as 90 to 99 and then 0 to 19: a
        // step is cut at the log's end so that it does not cross it.
        const int at = (from + done) % total;
        const int n = std::min({kReloadStep, count - done, total - at});
        std::vector<ChatMessageItem> items;
        m_log.Load(at, n, items);
        for (size_t i = 0; i < items.size(); ++i) {
            const ChatMessageItem& item = items[i];
            // A quick test on the raw texts, to avoid laying out entries without the text. The
            // place itself comes from the document, once the entry stands first in the window; if
            // it finds nothing there, the search goes on with the next step.
            if (!Contains(item.sender, text, length, options) && !Contains(item.timeText, text, length, options) &&
                !Contains(item.text, text, length, options))
                continue;
            ShowFrom(at + static_cast<int>(i));
            SetScrollInfo(0, DocumentHeight() + 11, GetClientHeight(), 0);
            CHostDC dc(this);
            if (const int y = m_document->FindToEnd(text, options, dc.Get()); y >= 0)
                return y;
            break;
        }
        done += n;
    }
    return -1;
}

// A search over the whole log: from its start, or on from the last
// occurrence, going round once.
int CChatLogView::FindInLog(const WCHAR* text, const FindOptions& options, bool fromStart)
{
    // The order is that of the log: before the window, in it, after it. Take 100 entries with 40
    // to 69 in the window. A search from the start reads 0 to 39, the window, then 70 to 99; one
    // that goes on reads the rest of the window, then 70 to 99 and 0 to 39.
    if (fromStart && m_first > 0) {
        if (const int y = FindOutside(0, m_first, text, options); y >= 0)
            return y;
    }
    {
        CHostDC dc(this);
        if (const int y = m_document->FindToEnd(text, options, dc.Get()); y >= 0)
            return y;
    }
    const int end = WindowEnd();
    const int outside = fromStart ? m_log.Count() - end : m_log.Count() - m_windowCount;
    if (const int y = FindOutside(end, outside, text, options); y >= 0)
        return y;
    if (fromStart)
        return -1;
    // After the way round, the window itself is left to the document's Find, as an occurrence may
    // stand above the last one.
    CHostDC dc(this);
    return m_document->Find(text, options, dc.Get());
}

void CChatLogView::FindNext(const WCHAR* text, const FindOptions& options)
{
    const int y = FindInLog(text, options, false);
    const int position = GetScrollPos();
    const int margin = (30 * g_HIDPI_LogPixelsY + 48) / 96;
    // The view only scrolls if the occurrence is out of sight or starts within the bottom margin.
    // At position 1000 with a height of 300 and a margin of 30, y = 1270 stays put and 1271 is
    // scrolled to the top.
    if (y >= 0 && (y < position || y > position + GetClientHeight() - margin)) {
        SetScrollPos(y);
        OnScroll();
    }
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- Selection and caret ---------------------------------------------------------------

void CChatLogView::ApplySelection()
{
    {
        CHostDC dc(this);
        m_document->SetSelection(m_selStart, m_selEnd, dc.Get());
    }
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Sets the document's cursor to the place in the text nearest to the point and answers it in
// document coordinates. The system caret wants client coordinates: y = 500 at scroll position 420
// is shown at 80.
POINT CChatLogView::PlaceCaret(const POINT& point)
{
    POINT at;
    {
        CHostDC dc(this);
        m_document->HitTest(at, point, dc.Get());
    }
    if (m_hasCaret) {
        SetCaretPos(at.x, at.y - GetScrollPos());
        ShowCaret(m_hWnd);
    }
    return at;
}

void CChatLogView::UpdateCaret()
{
    if (GetFocus() != m_hWnd || !m_hasCaret)
        return;
    POINT at;
    CHostDC dc(this);
    m_document->MoveCursor(at, LayoutMove::Current, dc.Get());
    // Minus one in either coordinate means that there is no place to show.
    if (at.x != -1 && at.y != -1)
        SetCaretPos(at.x, at.y - GetScrollPos());
}

// Posted rather than sent, so the key is dealt with completely before the focus leaves the window.
void CChatLogView::MoveFocus(bool previous)
{
    PostMessageW(GetParent(), WM_NEXTDLGCTL, previous ? 1 : 0, 0);
}

// Moves the caret, loading entries at the window's edge if need be, and scrolls it into view. A
// target with x = -1 lies before the first entry and one with y = -1 after the last; if that is
// still so after loading, the focus moves to the neighbouring control.
void CChatLogView::CursorMove(int move)
{
    m_document->ResetFind();
    const bool shift = ShiftDown();
    POINT at;
    POINT caret;
    {
        CHostDC dc(this);
        // The present place is asked for before the move, because a retry after loading has to
        // start from it.
        m_document->MoveCursor(caret, LayoutMove::Current, dc.Get());
        m_document->MoveCursor(at, move, dc.Get());
    }
    // Past the window's first or last entry: the stored messages there come back.
    if (at.x == -1 && m_first > 0 && caret.x != -1)
        RetryMove(at, caret, LoadOlder(), move);
    else if (at.y == -1 && Detached() && caret.x != -1)
        RetryMove(at, caret, LoadNewer(), move);
    if (at.x == -1) {
        MoveFocus(true);
        return;
    }
    if (at.y == -1) {
        MoveFocus(false);
        return;
    }
    bool repaint = false;
    if (!shift && HasSelection()) {
        m_selStart = m_selEnd = POINT{-1, -1};
        m_document->ClearSelection();
        repaint = true;
    }
    const int position = GetScrollPos();
    const int page = GetScrollPage();
    const int line = LineHeight();
    int wanted = position;
    if (at.y < position)
        wanted = at.y;
    else if (at.y + line >= position + page)
        wanted = at.y + line - page;
    if (wanted != position) {
        SetScrollPos(wanted);
        MoveImageWindowsLater();
        repaint = true;
    }
    if (m_hasCaret) {
        SetCaretPos(at.x, at.y - GetScrollPos());
        ShowCaret(m_hWnd);  // hidden after a link was tapped
    }
    if (shift) {
        // With Shift only the end moves and the start stays as the anchor; without it both follow
        // the caret, ready for a later Shift.
        m_selEnd = at;
        ApplySelection();
        return;
    }
    m_selStart = m_selEnd = at;
    if (repaint)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Repeats a move that ran into the window's edge. Loading has shifted the text by dy, so the
// cursor is first put back on its old character: 400 pixels of older entries move a caret from y =
// 1 to 401.
void CChatLogView::RetryMove(POINT& at, const POINT& caret, int dy, int move)
{
    CHostDC dc(this);
    POINT placed;
    m_document->HitTest(placed, POINT{caret.x, caret.y + dy}, dc.Get());
    m_document->MoveCursor(at, move, dc.Get());
}

void CChatLogView::OnKeyDown(UINT key)
{
    const ChatLogOptions& o = *m_options;
    switch (key) {
    case VK_END:
        CursorMove(LayoutMove::End);
        break;
    case VK_HOME:
        CursorMove(LayoutMove::Home);
        break;
    case VK_RIGHT:
        // Depending on the options the arrows move the caret or leave for the next or previous
        // control; Home, End and the page keys always move the caret.
        o.caretLeftRight ? CursorMove(LayoutMove::Right) : MoveFocus(false);
        break;
    case VK_LEFT:
        o.caretLeftRight ? CursorMove(LayoutMove::Left) : MoveFocus(true);
        break;
    case VK_UP:
        o.caretUpDown ? CursorMove(LayoutMove::ItemStart) : MoveFocus(true);
        break;
    case VK_PRIOR:
        CursorMove(LayoutMove::ItemStart);
        break;
    case VK_DOWN:
        o.caretUpDown ? CursorMove(LayoutMove::NextItem) : MoveFocus(false);
        break;
    case VK_NEXT:
        CursorMove(LayoutMove::NextItem);
        break;
    case VK_TAB:
        MoveFocus(false);
        break;
    case 'C':
    case VK_INSERT:
        if (GetKeyState(VK_CONTROL) < 0 && HasSelection())
            Copy();
        break;
    default:
        break;
    }
}

LRESULT CChatLogView::OnChar(WPARAM wParam, LPARAM lParam)
{
    // The focus change was made on key down; here the character is only kept from reaching the
    // owner.
    if (wParam == u'\t')
        return 0;
    if (wParam == u'\r') {
        POINT at;
        {
            CHostDC dc(this);
            m_document->MoveCursor(at, LayoutMove::Current, dc.Get());
        }
        // Enter acts like a tap at the caret: it opens a link there, or else goes on to the next
        // control.
        if (!m_document->OnTap(at))
            MoveFocus(false);
        return 0;
    }
    // Typing in the read-only log is passed on to the owner's window.
    if (m_owner && m_owner->GetOwnerWindow())
        return SendMessageW(m_owner->GetOwnerWindow(), WM_CHAR, wParam, lParam);
    return CScrollWnd::OnMessage(WM_CHAR, wParam, lParam);
}

void CChatLogView::OnStylusDown(int x, int y)
{
    // Comes first, because gaining the focus puts caret and selection at the end of the log; the
    // tapped point has to replace them afterwards.
    SetFocus(m_hWnd);
    SHRGINFO gesture{};
    gesture.cbSize = sizeof gesture;
    gesture.hwndClient = m_hWnd;
    gesture.ptDown = POINT{x, y};
    gesture.dwFlags = SHRG_RETURNCMD;
    // A held press: the recogniser posts the context menu message itself.
    if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU)
        return;
    const POINT point{x, y + GetScrollPos()};
    m_document->ClearSelection();
    m_document->ResetFind();
    m_selStart = m_selEnd = point;
    ApplySelection();
    PlaceCaret(point);
    if (!m_document->OnTap(point)) {
        m_selecting = 1;
        // The capture keeps moves coming when the stylus leaves the window, which is what starts
        // the automatic scrolling.
        SetCapture(m_hWnd);
    } else if (m_hasCaret) {
        HideCaret(m_hWnd);  // a link was opened: no text cursor in the read-only log
    }
}

void CChatLogView::OnStylusMove(int x, int y)
{
    m_selEnd.x = x;
    if (y > 0 && y < GetClientHeight()) {
        StopAutoScroll();
        m_selEnd.y = y + GetScrollPos();
        ApplySelection();
        PlaceCaret(m_selEnd);
        return;
    }
    // Above or below the window a timer scrolls on, 2 for up and 1 for down. It is started once,
    // not again with every move outside.
    if (!m_autoScroll) {
        m_autoScroll = y <= 0 ? 2 : 1;
        SetTimer(m_hWnd, kAutoScrollTimer, 200, nullptr);
    }
}

void CChatLogView::StopAutoScroll()
{
    if (m_autoScroll)
        KillTimer(m_hWnd, kAutoScrollTimer);
    m_autoScroll = 0;
}

void CChatLogView::OnAutoScroll()
{
    const int step = m_scrollStep;
    if (m_autoScroll == 2) {
        SetScrollPos(GetScrollPos() - step);
        // A resting stylus sends no moves, so the end of the selection is carried along by the
        // same step and keeps its place in the window.
        m_selEnd.y -= step;
    } else {
        SetScrollPos(GetScrollPos() + step);
        m_selEnd.y += step;
    }
    MoveImageWindowsLater();
    ApplySelection();
    PlaceCaret(m_selEnd);
}

LRESULT CChatLogView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign: with the capture set, coordinates left of or above the window are
    // negative, and 0xFFFB has to be read as -5.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_SETFOCUS: {
        m_document->ClearSelection();
        m_hasCaret = CreateCaret(m_hWnd, nullptr, (g_HIDPI_LogPixelsX + 48) / 96, LineHeight()) != 0;
        // A point below the last entry, so the caret starts at the end of the log.
        m_selStart = m_selEnd = PlaceCaret(POINT{0, DocumentHeight() + 11});
        InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    }
    case WM_KILLFOCUS:
        m_document->ResetCursor();
        // The system has one caret for the whole message queue, so it is given back as soon as the
        // focus goes.
        if (m_hasCaret)
            DestroyCaret();
        m_hasCaret = false;
        break;
    case WM_GETDLGCODE:
        // Otherwise a dialog would use up the arrow and Tab keys itself and OnKeyDown would not
        // see them.
        return DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        break;
    case WM_CHAR:
        return OnChar(wParam, lParam);
    case WM_LBUTTONDOWN:
        OnStylusDown(x, y);
        break;
    case WM_MOUSEMOVE:
        if (m_selecting)
            OnStylusMove(x, y);
        break;
    case WM_TIMER:
        if (wParam == kAutoScrollTimer && m_autoScroll) {
            OnAutoScroll();
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (m_selecting) {
            StopAutoScroll();
            ReleaseCapture();
            m_selecting = 0;
        }
        break;
    case WM_CONTEXTMENU:
        // These are screen coordinates, which is also what the popup menu takes, so nothing is
        // converted.
        ShowContextMenu(x, y);
        return 0;
    case WM_MEASUREITEM:
        // Zero means that a menu is asking, not a control.
        if (wParam == 0)
            return MeasureMenuItem(m_hWnd, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)), 1;
        break;
    case WM_DRAWITEM:
        if (wParam == 0)
            return DrawMenuItem(m_hWnd, *reinterpret_cast<DRAWITEMSTRUCT*>(lParam)), 1;
        break;
    case WM_SMILIES_CHANGED:  // wParam 0: the old set is going away
        if (wParam == 0)
            m_document->RemoveAllSmileys();
        break;
    default:
        break;
    }
    return CScrollWnd::OnMessage(message, wParam, lParam);
}

// ---- Copying, quoting, the context menu ---------------------------------------------------

// The whole log, laid out a step at a time in a document of its own.
std::u16string CChatLogView::GetText()
{
    std::u16string text;
    // A document of its own leaves the window, the cursor and the selection on the screen alone.
    // Clearing it after each step keeps a long log from being laid out all at once.
    CLayoutDocument pages(this, true);
    RECT wide{0, 0, 0x4000, 0};
    pages.Layout(wide);
    bool first = true;
    for (int from = 0; from < m_log.Count(); from += kReloadStep) {
        std::vector<ChatMessageItem> items;
        m_log.Load(from, kReloadStep, items);
        for (const ChatMessageItem& item : items)
            pages.AddItem(item);
        if (pages.GetCount() == 0)
            continue;
        // A blank line stands between two steps, but not before the first one that holds entries.
        if (!first)
            text += u"\r\n\r\n";
        first = false;
        pages.AppendText(text);
        pages.Clear();
    }
    return text;
}

std::u16string CChatLogView::GetSelectedText()
{
    std::u16string text;
    if (HasSelection())
        m_document->AppendSelectedText(text);
    return text;
}

void CChatLogView::PutOnClipboard(const std::u16string& text)
{
    if (text.empty() || !OpenClipboard(m_hWnd))
        return;
    EmptyClipboard();
    // The clipboard wants movable memory, and the extra unit holds the closing zero that this
    // format needs.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    if (memory) {
        auto* units = static_cast<WCHAR*>(GlobalLock(memory));
        std::char_traits<char16_t>::copy(reinterpret_cast<char16_t*>(units), text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        // Once accepted, the memory belongs to the system and must not be freed here; only a
        // refused block is still ours.
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

void CChatLogView::Copy()
{
    PutOnClipboard(GetSelectedText());
}

void CChatLogView::CopyAll()
{
    PutOnClipboard(GetText());
}

std::u16string CChatLogView::MakeQuote(const std::u16string& text)
{
    std::u16string quote = u"> ";
    for (char16_t c : text) {
        quote += c;
        // The mark follows each line feed, so "a\r\nb" becomes "> a\r\n> b", and a line feed at
        // the very end leaves an empty quoted line.
        if (c == u'\n')
            quote += u"> ";
    }
    return quote;
}

void CChatLogView::Quote()
{
    if (!m_owner || !HasSelection())
        return;
    const std::u16string text = GetSelectedText();
    if (text.empty())
        return;
    const std::u16string quote = MakeQuote(text);
    m_owner->InsertText(reinterpret_cast<const WCHAR*>(quote.c_str()));
}

void CChatLogView::FillContextMenu(CMenuInfo& menu)
{
    CMenuItemInfo copy(MenuText(115, u"Copy"), static_cast<DWORD>(CmdCopy), 0);
    copy.icons.Append(kSkinCopy);
    menu.Append(copy);
    CMenuItemInfo all(MenuText(116, u"Copy all"), static_cast<DWORD>(CmdCopyAll), 0);
    all.icons.Append(kSkinCopy);
    menu.Append(all);
    // Quoting inserts text at the owner's, so without an owner the entry is left out.
    if (m_owner) {
        CMenuItemInfo quote(MenuText(118, u"Quote"), static_cast<DWORD>(CmdQuote), 0);
        quote.icons.Append(kSkinQuote);
        menu.Append(quote);
    }
}

void CChatLogView::ShowContextMenu(int x, int y)
{
    CMenuInfo menu;
    FillContextMenu(menu);
    int nextId = CmdCopy;
    HMENU popup = BuildPopupMenu(menu, nextId, nullptr);
    if (!popup)
        return;
    if (!HasSelection()) {
        EnableMenuItem(popup, CmdCopy, MF_BYCOMMAND | MF_GRAYED);
        // Without an owner there is no such entry, and the call changes nothing.
        EnableMenuItem(popup, CmdQuote, MF_BYCOMMAND | MF_GRAYED);
    }
    // The choice comes back as the result instead of a command message; 0, when the menu is
    // dismissed, falls to the default case.
    const int command = static_cast<int>(TrackPopupMenuEx(popup, TPM_RETURNCMD, x, y, m_hWnd, nullptr));
    DestroyMenu(popup);
    switch (command) {
    case CmdCopy:
        Copy();
        break;
    case CmdCopyAll:
        CopyAll();
        break;
    case CmdQuote:
        Quote();
        break;
    default:
        break;
    }
}
