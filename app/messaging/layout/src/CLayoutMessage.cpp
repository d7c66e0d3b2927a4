/*
 * Joins a header and a body text into one message and routes layout, searching, taps and the caret
 * between them. A message can be compacted to plain strings; calls that need its parts go through
 * Expand, which builds them again and lays them out in the old place, while calls such as
 * ClearSelection and AppendText manage without. The caret is in at most one of the two parts, and
 * MoveCursor carries it across when one part answers that it has left.
 */
#include "CLayoutMessage.h"

#include <algorithm>

#include "CLayoutHeader.h"
#include "CLayoutMessageText.h"
#include "LayoutMetrics.h"

CLayoutMessage::CLayoutMessage(int messageId, int image, const WCHAR* name, const WCHAR* timeText, const WCHAR* text,
                               bool outgoing, ILayoutHost* host, bool noSmileys)
    : CLayoutBlock(host), m_messageId(messageId), m_outgoing(outgoing)
{
    m_header = std::make_unique<CLayoutHeader>(image, name, timeText, outgoing, host, this);
    m_body = std::make_unique<CLayoutMessageText>(text, m_header.get(), host, noSmileys);
}

CLayoutMessage::~CLayoutMessage()
{
    // The body holds a plain pointer to the header, so it goes first.
    m_body.reset();
    m_header.reset();
}

bool CLayoutMessage::HeaderShown() const
{
    const ChatLogOptions& o = m_host->GetOptions();
    return o.showNames || o.showTime;
}

bool CLayoutMessage::Compact()
{
    if (m_compact)
        return true;
    // A message with smileys stays whole, since Restore makes the body with smileys turned off and
    // would lose the pictures.
    if (m_body->GetSmileyCount() > 0)
        return false;
    m_image = m_header->GetImage();
    m_name = m_header->GetFirst();
    m_time = m_header->GetSecond();
    m_text = m_body->GetText();
    m_body.reset();
    m_header.reset();
    m_compact = true;
    return true;
}

// Makes header and body again from the kept texts; the body shows no smiley
// pictures (it had none when compacted).
void CLayoutMessage::Restore()
{
    if (!m_compact)
        return;
    m_header = std::make_unique<CLayoutHeader>(m_image, reinterpret_cast<const WCHAR*>(m_name.c_str()),
                                               reinterpret_cast<const WCHAR*>(m_time.c_str()), m_outgoing, m_host, this);
    m_body = std::make_unique<CLayoutMessageText>(reinterpret_cast<const WCHAR*>(m_text.c_str()), m_header.get(),
                                                  m_host, true);
    // Swapping with an empty string gives the memory back, which clear() need not do.
    std::u16string().swap(m_name);
    std::u16string().swap(m_time);
    std::u16string().swap(m_text);
    m_compact = false;
}

void CLayoutMessage::Expand()
{
    if (!m_compact)
        return;
    // Only the top and the sides are taken from the old rectangle; the height is worked out anew,
    // because the bottom starts equal to the top.
    RECT rect{m_rect.left, m_rect.top, m_rect.right, m_rect.top};
    Layout(rect);
}

void CLayoutMessage::SetImage(int image)
{
    if (m_compact)
        m_image = image;
    else
        m_header->SetImage(image);
}

CLayoutHeader* CLayoutMessage::GetHeader()
{
    Expand();
    return m_header.get();
}

CLayoutMessageText* CLayoutMessage::GetBody()
{
    Expand();
    return m_body.get();
}

RECT& CLayoutMessage::Layout(RECT& rect)
{
    Restore();
    m_rect = rect;
    RECT header = rect;
    m_header->Layout(header);
    // The body is offered the room below the header, but it may move its own top up to start
    // beside the header's last line.
    RECT body{header.left, header.bottom, m_rect.right, header.bottom};
    m_body->Layout(body);
    // A short body beside a tall header can end above the header's bottom, so the lower of the two
    // counts.
    m_rect.bottom = std::max(header.bottom, body.bottom);
    rect = m_rect;
    return rect;
}

void CLayoutMessage::ShiftY(int dy)
{
    // The rectangle must follow even while compact, since Expand lays the message out from it.
    OffsetRect(&m_rect, 0, dy);
    if (m_compact)
        return;
    m_header->ShiftY(dy);
    m_body->ShiftY(dy);
}

void CLayoutMessage::Draw(HDC& dc, int scroll)
{
    Expand();
    m_header->Draw(dc, scroll);
    m_body->Draw(dc, scroll);
}

void CLayoutMessage::SetSelection(const POINT& from, const POINT& to, HDC& dc)
{
    Expand();
    m_header->SetSelection(from, to, dc);
    m_body->SetSelection(from, to, dc);
}

void CLayoutMessage::ClearSelection()
{
    if (m_compact)
        return;
    m_header->ClearSelection();
    m_body->ClearSelection();
}

void CLayoutMessage::AppendSelectedText(std::u16string& buffer)
{
    if (m_compact)
        return;  // nothing laid out, nothing selected
    m_header->AppendSelectedText(buffer);
    m_body->AppendSelectedText(buffer);
}

bool CLayoutMessage::OnTap(const POINT& pt)
{
    Expand();
    return m_body->OnTap(pt);
}

int CLayoutMessage::Find(const WCHAR* needle, const FindOptions& options, HDC& dc)
{
    Expand();
    // The header is searched first and is left out once the body has a hit, so repeated calls walk
    // through the header and then the body. A negative result means no further hit.
    if (!m_body->HasFindPosition()) {
        const int top = m_header->Find(needle, options, dc);
        if (top >= 0)
            return top;
    }
    return m_body->Find(needle, options, dc);
}

void CLayoutMessage::ResetFind()
{
    if (m_compact)
        return;
    m_header->ResetFind();
    m_body->ResetFind();
}

void CLayoutMessage::AppendText(std::u16string& buffer)
{
    if (m_compact) {
        // The text is built from the kept strings, so copying a long log doesn't expand its
        // compact messages.
        CLayoutHeader::AppendTextOf(m_host->GetOptions(), m_name, m_time, buffer);
        buffer += m_text;
        return;
    }
    m_header->AppendText(buffer);
    m_body->AppendText(buffer);
}

POINT& CLayoutMessage::HitTest(POINT& result, const POINT& pt, HDC& dc)
{
    Expand();
    // Both parts forget the caret first; otherwise MoveCursor could find an old one in the body
    // and never ask the header.
    ResetCursor();
    const RECT& body = m_body->GetRect();
    const RECT& header = m_header->GetRect();
    bool toBody;
    if (m_host->GetOptions().textOnNewLine)
        toBody = pt.y >= body.top || !HeaderShown();
    else
        toBody = pt.y > header.bottom || (pt.y >= body.top && pt.x >= body.left + m_body->GetFirstLineIndent()) ||
                 !HeaderShown();
    if (toBody) {
        m_body->HitTest(result, pt, dc);
        if (result.x != -1 || result.y != -1)
            return result;
    }
    // If the chosen part has no place for the caret, the other one is tried.
    m_header->HitTest(result, pt, dc);
    if ((result.x == -1 && result.y == -1) && !toBody)
        return m_body->HitTest(result, pt, dc);
    return result;
}

void CLayoutMessage::ResetCursor()
{
    if (m_compact)
        return;
    m_header->ResetCursor();
    m_body->ResetCursor();
}

POINT& CLayoutMessage::EnterBody(POINT& result, int move, const POINT& caret, HDC& dc)
{
    const auto& lines = m_body->GetLines();
    if (lines.empty())
        return result;
    const RECT& first = lines.front()->GetRect();
    POINT at{first.left, first.top};
    if (move == LayoutMove::Down) {
        int t = 0, b = 0;
        m_header->GetLastLineSpan(t, b);
        at.x = caret.x;
        // Picks a y inside the body's first line. With a body top of 40, a first line ending at 56
        // and a header line ending at 60, the result is 55; a body that starts at or below the
        // header line is entered at its top.
        at.y = m_body->GetRect().top >= b ? m_body->GetRect().top : std::min(b, static_cast<int>(first.bottom)) - 1;
    } else if (move == LayoutMove::End) {
        at = POINT{first.right, first.top};
    }
    return m_body->HitTest(result, at, dc);
}

POINT& CLayoutMessage::EnterHeader(POINT& result, int move, const POINT& caret, HDC& dc)
{
    const auto& runs = m_header->GetRuns();
    if (runs.empty())
        return result;
    const RECT& last = runs.back()->GetRect();
    const RECT& header = m_header->GetRect();
    POINT at;
    switch (move) {
    case LayoutMove::Left:
        at = POINT{last.right, last.top};
        break;
    case LayoutMove::Up: {
        const auto& lines = m_body->GetLines();
        if (m_body->IsBesideHeader() && !lines.empty()) {
            int t = 0, b = 0;
            m_header->GetLastLineSpan(t, b);
            // The body's first line shares the row of the header's last line, so going up must
            // land above both: with tops at 60 and 62 the y is 59. If that is less than 8 below
            // the header's top, there is no header line to go to and the result keeps its -1.
            at = POINT{caret.x, std::min(t, static_cast<int>(lines.front()->GetRect().top)) - 1};
            if (at.y < header.top + 8)
                return result;
        } else {
            at = POINT{caret.x, last.top};
        }
        break;
    }
    case LayoutMove::Home:
        at = POINT{header.left, last.top};
        break;
    case LayoutMove::ItemStart:
        at = POINT{header.left, header.top};
        break;
    default:
        return result;
    }
    return m_header->HitTest(result, at, dc);
}

POINT& CLayoutMessage::MoveCursor(POINT& result, int move, HDC& dc)
{
    Expand();
    POINT caret;
    m_body->MoveCursor(caret, LayoutMove::Current, dc);
    // No caret in the body, so the header is asked. The position is read before the move, because
    // a part that gives up the caret can't tell it afterwards.
    if (caret.x == -1 && caret.y == -1) {
        m_header->MoveCursor(caret, LayoutMove::Current, dc);
        if (move == LayoutMove::Current || (caret.x == -1 && caret.y == -1)) {
            result = caret;
            return result;
        }
        m_header->MoveCursor(result, move, dc);
        if (result.y == -1 && (move == LayoutMove::Right || move == LayoutMove::Down || move == LayoutMove::End))
            return EnterBody(result, move, caret, dc);
        return result;
    }
    if (move == LayoutMove::Current) {
        result = caret;
        return result;
    }
    m_body->MoveCursor(result, move, dc);
    // An x other than -1 is either a new place or the body's answer for leaving at its end, which
    // has a y of -1. Both go to the caller; only leaving towards the start leads on to the header.
    if (result.x != -1)
        return result;
    if (HeaderShown())
        return EnterHeader(result, move, caret, dc);
    if (move == LayoutMove::Home && !m_body->GetLines().empty()) {
        // Nothing shown beside the first line: its start is the line's own.
        const RECT& first = m_body->GetLines().front()->GetRect();
        return m_body->HitTest(result, POINT{first.left, first.top}, dc);
    }
    if (move == LayoutMove::ItemStart) {
        const RECT& body = m_body->GetRect();
        POINT again;
        m_body->HitTest(again, POINT{body.left, body.top}, dc);
        // If the caret wasn't at the start yet, this is the move. If it was, the caret is given up
        // and the answer reports leaving upwards.
        if (again.x != caret.x || again.y != caret.y) {
            result = again;
            return result;
        }
        m_body->ResetCursor();
        return Answer(result, -1, caret.y);
    }
    return result;
}
