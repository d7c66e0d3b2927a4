/*
 * Keeps a chat log as one vertical stack of entries and passes painting, selection, search, taps
 * and the keyboard cursor on to the entries concerned. Places are in document coordinates, so a
 * change of height moves the entries below it. The cursor, the found entry, the smiley list and
 * floor and the expanded list are indices into m_entries and must be renumbered when entries
 * before them come or go. Messages away from the view are compacted, so code that needs a
 * message's layout calls Expand first, and Sweep later compacts what is no longer needed.
 */
#include "CLayoutDocument.h"

#include <algorithm>

#include "CHostDC.h"
#include "CLayoutHeader.h"
#include "CLayoutInfo.h"
#include "CLayoutMessage.h"
#include "CLayoutMessageText.h"
#include "CLayoutSeparator.h"
#include "LayoutMetrics.h"

namespace {

CLayoutMessageText* BodyOf(CLayoutBlock* entry)
{
    return entry->GetType() == 2 ? static_cast<CLayoutMessage*>(entry)->GetLaidOutBody() : nullptr;
}

bool Untouched(const POINT& p) { return p.x == -1 && p.y == -1; }

CLayoutMessage* MessageOf(CLayoutBlock* entry)
{
    return entry->GetType() == 2 ? static_cast<CLayoutMessage*>(entry) : nullptr;
}

// Entries beyond the visible ones, above and below, that stay laid out.
constexpr int kNearEntries = 8;
// Laid-out messages that may pile up between sweeps.
constexpr size_t kExpandedLimit = 48;

}  // namespace

CLayoutDocument::CLayoutDocument(ILayoutHost* host, bool noSmileys) : CLayoutBlock(host), m_noSmileys(noSmileys) {}

CLayoutDocument::~CLayoutDocument()
{
    m_entries.clear();
}

int CLayoutDocument::Gap() const
{
    return Layout::ScaleY(3);
}

// ---- Entries -------------------------------------------------------------------

std::unique_ptr<CLayoutBlock> CLayoutDocument::MakeEntry(const ChatMessageItem& item, bool noSmileys) const
{
    switch (item.kind) {
    case ChatMessageItem::Incoming:
    case ChatMessageItem::Outgoing: {
        const bool outgoing = item.kind == ChatMessageItem::Outgoing;
        return std::make_unique<CLayoutMessage>(outgoing ? item.messageId : 0, item.imageId,
                                                static_cast<const WCHAR*>(item.sender),
                                                static_cast<const WCHAR*>(item.timeText),
                                                static_cast<const WCHAR*>(item.text), outgoing, m_host, noSmileys);
    }
    case ChatMessageItem::Service:
        return std::make_unique<CLayoutInfo>(item.imageId, static_cast<const WCHAR*>(item.sender),
                                             static_cast<const WCHAR*>(item.timeText), m_host);
    case ChatMessageItem::Separator:
        return std::make_unique<CLayoutSeparator>(m_host);
    default:
        return nullptr;
    }
}

// The entry joins m_entries before ApplySmileyBudget, which takes the last entry as the new one.
// It is placed only afterwards, since older messages that lose smileys are laid out again and can
// change m_rect.bottom: with a bottom of 100 and a gap of 3 the new entry starts at 103.
void CLayoutDocument::AddItem(const ChatMessageItem& item)
{
    CHostDC dc(m_host);  // one context for all the measuring below
    std::unique_ptr<CLayoutBlock> entry = MakeEntry(item, m_noSmileys);
    if (!entry)
        return;
    m_entries.push_back(std::move(entry));
    ApplySmileyBudget();
    const bool only = m_entries.size() == 1;
    RECT rect{m_rect.left, only ? m_rect.bottom : m_rect.bottom + Gap(), m_rect.right, 0};
    if (only)
        rect.top = m_rect.top;
    m_entries.back()->Layout(rect);
    m_rect.bottom = rect.bottom;
    if (CLayoutMessageText* body = BodyOf(m_entries.back().get()); body && body->GetSmileyCount() > 0)
        m_withSmileys.push_back(static_cast<int>(m_entries.size()) - 1);
    Expanded(static_cast<int>(m_entries.size()) - 1);
    if (m_expanded.size() > kExpandedLimit)
        Sweep();
}

// ---- Laid-out messages near the view ---------------------------------------------------

void CLayoutDocument::Expanded(int index)
{
    if (m_entries[index]->GetType() == 2)
        m_expanded.push_back(index);
}

void CLayoutDocument::Expand(int index)
{
    CLayoutMessage* message = MessageOf(m_entries[index].get());
    if (!message || !message->IsCompact())
        return;
    message->Expand();
    m_expanded.push_back(index);
}

// Tells Sweep what must stay expanded wherever the view is: the entries with the cursor or the
// found text, and those whose rectangle touches the vertical span stored by SetSelection.
bool CLayoutDocument::Keeps(int index) const
{
    if (index == m_cursorEntry || index == m_findEntry)
        return true;
    const RECT& r = m_entries[index]->GetRect();
    return m_mayHaveSelection && r.bottom >= m_selTop && r.top <= m_selBottom;
}

// If FirstEntryBelow gives 20 for the top of the view and 30 for its bottom, entries 12 to 38 stay
// expanded. The band may reach past both ends of the log, as it is only compared with and never
// used as an index.
void CLayoutDocument::Sweep()
{
    const int count = static_cast<int>(m_entries.size());
    const int first = FirstEntryBelow(m_scroll) - kNearEntries;
    const int last = FirstEntryBelow(m_scroll + m_host->GetViewHeight()) + kNearEntries;
    // Expanded records an index without looking for duplicates, and unique removes them only once
    // they are sorted together.
    std::sort(m_expanded.begin(), m_expanded.end());
    m_expanded.erase(std::unique(m_expanded.begin(), m_expanded.end()), m_expanded.end());
    size_t kept = 0;
    for (int i : m_expanded) {
        if (i < 0 || i >= count)
            continue;
        CLayoutMessage* message = MessageOf(m_entries[i].get());
        if (!message || message->IsCompact())
            continue;
        // Compact comes last because it acts on the message; one that refuses stays listed for the
        // next sweep.
        if ((i >= first && i <= last) || Keeps(i) || !message->Compact())
            m_expanded[kept++] = i;
    }
    m_expanded.resize(kept);
}

// Puts older items, given oldest first, above the existing entries and returns how far those moved
// down; 0 means that no entry was made.
int CLayoutDocument::PrependItems(const std::vector<ChatMessageItem>& items)
{
    CHostDC dc(m_host);
    // What newer entries leave of the smiley budget, for the older ones.
    int budget = m_host->GetOptions().maxSmileys;
    for (int i : m_withSmileys)
        if (CLayoutMessageText* body = BodyOf(m_entries[i].get()))
            budget -= body->GetSmileyCount();
    std::vector<std::unique_ptr<CLayoutBlock>> made;
    made.reserve(items.size());
    // Runs from the newest item back, so the newest messages get the budget first; the reverse
    // below restores the order. With a limit of 50 and 45 in use, 5 are left, and once they are
    // spent the remaining items are built without smileys.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        std::unique_ptr<CLayoutBlock> entry = MakeEntry(*it, m_noSmileys || budget <= 0);
        if (!entry)
            continue;
        if (CLayoutMessageText* body = BodyOf(entry.get())) {
            body->SetMaxSmileys(std::max(budget, 0));
            budget -= body->GetSmileyCount();
        }
        made.push_back(std::move(entry));
    }
    if (made.empty())
        return 0;
    std::reverse(made.begin(), made.end());
    const int added = static_cast<int>(made.size());
    const bool wasEmpty = m_entries.empty();
    int top = m_rect.top;
    for (auto& entry : made) {
        RECT rect{m_rect.left, top, m_rect.right, top};
        entry->Layout(rect);
        top = rect.bottom + Gap();
    }
    // top now includes a gap below the last new entry, which counts only if old entries follow.
    // Three entries 20 high with gaps of 3 give 69 then, but 66 in a document that was empty.
    const int dy = wasEmpty ? top - Gap() - m_rect.top : top - m_rect.top;
    for (auto& entry : m_entries)
        entry->ShiftY(dy);
    m_rect.bottom = wasEmpty ? top - Gap() : m_rect.bottom + dy;
    m_entries.insert(m_entries.begin(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    if (m_findEntry >= 0)
        m_findEntry += added;
    // In an empty document index 0 is a cursor without an entry; it stays 0 and so falls on the
    // first new entry.
    if (m_cursorEntry >= 0 && !wasEmpty)
        m_cursorEntry += added;
    std::vector<int> withSmileys;
    for (int i = 0; i < added; ++i)
        if (CLayoutMessageText* body = BodyOf(m_entries[i].get()); body && body->GetSmileyCount() > 0)
            withSmileys.push_back(i);
    // If the new entries have no smileys, the floor moves along with the old ones. Otherwise it
    // returns to 0, so that the next budget pass reaches the new entries too.
    m_smileyFloor = withSmileys.empty() ? m_smileyFloor + added : 0;
    for (int i : m_withSmileys)
        withSmileys.push_back(i + added);
    m_withSmileys = std::move(withSmileys);
    for (int& i : m_expanded)
        i += added;
    for (int i = 0; i < added; ++i)
        Expanded(i);
    m_scroll += dy;
    Sweep();
    return dy;
}

// Arguments out of range are clamped. Returns the height lost, gaps included. With entries 20
// high, a gap of 3 and tops at 0, 23, 46 and 69, removing the middle two gives 69 - 23 = 46, and
// removing the last two gives 89 - 43 = 46.
int CLayoutDocument::RemoveEntries(int from, int count)
{
    const int size = static_cast<int>(m_entries.size());
    from = std::clamp(from, 0, size);
    count = std::clamp(count, 0, size - from);
    if (count == 0)
        return 0;
    const int end = from + count;
    int dy = 0;
    if (end < size) {
        const int top = from == 0 ? m_rect.top : m_entries[from - 1]->GetRect().bottom + Gap();
        dy = m_entries[end]->GetRect().top - top;
    } else {
        dy = m_rect.bottom - (from == 0 ? m_rect.top : m_entries[from - 1]->GetRect().bottom);
    }
    // Has to happen before the erase, since ResetCursor still calls the entry that holds the
    // cursor.
    if (m_cursorEntry >= from && m_cursorEntry < end)
        ResetCursor();
    else if (m_cursorEntry >= end && m_cursorEntry < size)
        m_cursorEntry -= count;
    if (m_findEntry >= from && m_findEntry < end)
        m_findEntry = -1;
    else if (m_findEntry >= end)
        m_findEntry -= count;
    m_entries.erase(m_entries.begin() + from, m_entries.begin() + end);
    for (size_t i = static_cast<size_t>(from); i < m_entries.size(); ++i)
        m_entries[i]->ShiftY(-dy);
    m_rect.bottom -= dy;
    size_t kept = 0;
    for (int i : m_withSmileys) {
        if (i >= from && i < end)
            continue;
        m_withSmileys[kept++] = i >= end ? i - count : i;
    }
    m_withSmileys.resize(kept);
    kept = 0;
    for (int i : m_expanded) {
        if (i >= from && i < end)
            continue;
        m_expanded[kept++] = i >= end ? i - count : i;
    }
    m_expanded.resize(kept);
    if (m_smileyFloor >= end)
        m_smileyFloor -= count;
    else if (m_smileyFloor > from)
        m_smileyFloor = from;
    return dy;
}

int CLayoutDocument::CountMessages(int from, int count) const
{
    int n = 0;
    const int end = std::min(from + count, static_cast<int>(m_entries.size()));
    for (int i = std::max(from, 0); i < end; ++i)
        n += m_entries[i]->GetType() == 2 ? 1 : 0;
    return n;
}

// Walks back from the new last entry and gives each older message what the newer ones left of
// maxSmileys. With a limit of 50, a new message using 10 and older ones using 25 and 15, the
// remainders are 40, 15 and 0, so the next message back is given none.
void CLayoutDocument::ApplySmileyBudget()
{
    const int last = static_cast<int>(m_entries.size()) - 1;
    CLayoutMessageText* body = BodyOf(m_entries[last].get());
    if (m_noSmileys || !body || body->GetSmileyCount() == 0 || last == 0)
        return;
    int budget = m_host->GetOptions().maxSmileys - body->GetSmileyCount();
    std::vector<int> changed;  // newest first
    int floor = -1;
    for (int i = last - 1; i >= m_smileyFloor; --i) {
        CLayoutMessageText* older = BodyOf(m_entries[i].get());
        if (!older)
            continue;
        // The floor becomes the entry after the first message that finds the budget spent, yet the
        // loop goes on to the old floor to strip the rest. Entries added at the end can only
        // lessen what is left, so the next pass may stop at the new floor.
        if (budget <= 0 && floor < 0)
            floor = i + 1;
        if (older->SetMaxSmileys(budget))
            changed.push_back(i);
        budget -= older->GetSmileyCount();
    }
    if (floor >= 0)
        m_smileyFloor = floor;
    if (!changed.empty()) {
        std::reverse(changed.begin(), changed.end());
        RelayoutChanged(changed, last);
    }
}

// changed must be ascending and not empty. Only these entries are measured again; the others are
// shifted, so if a message shrinks from 40 to 20 the entry after it moves by -20. end is excluded,
// because the new entry there has no place yet.
void CLayoutDocument::RelayoutChanged(const std::vector<int>& changed, int end)
{
    int top = m_entries[changed.front()]->GetRect().top;
    size_t next = 0;
    for (int i = changed.front(); i < end; ++i) {
        CLayoutBlock* entry = m_entries[i].get();
        if (next < changed.size() && changed[next] == i) {
            ++next;
            RECT rect{m_rect.left, top, m_rect.right, top};
            entry->Layout(rect);
            Expanded(i);
        } else if (const int dy = top - entry->GetRect().top; dy != 0) {
            entry->ShiftY(dy);
        } else if (next == changed.size()) {
            break;  // nothing above moved: everything below stays
        }
        top = entry->GetRect().bottom + Gap();
        m_rect.bottom = entry->GetRect().bottom;
    }
}

void CLayoutDocument::ShiftY(int dy)
{
    OffsetRect(&m_rect, 0, dy);
    for (auto& entry : m_entries)
        entry->ShiftY(dy);
}

// Both ends are included. Entries after to are not moved and m_rect.bottom ends at to, so it has
// to be the last entry, as in RemoveAllSmileys.
void CLayoutDocument::Relayout(int from, int to)
{
    int top = m_entries[from]->GetRect().top;
    for (int i = from; i <= to; ++i) {
        RECT rect{m_rect.left, top, m_rect.right, top};
        m_entries[i]->Layout(rect);
        Expanded(i);
        top = rect.bottom + Gap();
        m_rect.bottom = rect.bottom;
    }
    Sweep();
}

void CLayoutDocument::Clear()
{
    m_entries.clear();
    m_findEntry = -1;
    // A cursor index becomes 0, which is how HitTest marks the cursor in an empty document; -1
    // stays as no cursor.
    if (m_cursorEntry > 0)
        m_cursorEntry = 0;
    m_smileyFloor = 0;
    m_withSmileys.clear();
    m_expanded.clear();
    m_rect.bottom = m_rect.top;
}

void CLayoutDocument::SetMessageAck(int messageId, int image)
{
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i) {
        CLayoutBlock* entry = m_entries[i].get();
        if (entry->GetType() == 2 && static_cast<CLayoutMessage*>(entry)->GetMessageId() == messageId) {
            static_cast<CLayoutMessage*>(entry)->SetImage(image);
            return;
        }
    }
}

void CLayoutDocument::MoveImageWindows(int scroll)
{
    // Stored even without smileys, because Sweep takes the place of the view from m_scroll.
    m_scroll = scroll;
    if (m_noSmileys)
        return;
    size_t kept = 0;
    for (int i : m_withSmileys) {
        CLayoutMessageText* body = BodyOf(m_entries[i].get());
        if (!body || body->GetSmileyCount() == 0)
            continue;
        body->MoveImageWindows(scroll);
        m_withSmileys[kept++] = i;
    }
    m_withSmileys.resize(kept);
}

void CLayoutDocument::RemoveAllSmileys()
{
    CHostDC dc(m_host);
    int first = -1;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        CLayoutMessageText* body = BodyOf(m_entries[i].get());
        // SetMaxSmileys has to stand before the test of first, since && would otherwise skip the
        // call for the messages after the first changed one.
        if (body && body->SetMaxSmileys(0) && first < 0)
            first = i;
    }
    m_smileyFloor = static_cast<int>(m_entries.size());
    m_withSmileys.clear();
    if (first >= 0)
        Relayout(first, static_cast<int>(m_entries.size()) - 1);
}

RECT& CLayoutDocument::Layout(RECT& rect)
{
    CHostDC dc(m_host);  // one context for all the measuring below
    m_rect = rect;
    int top = rect.top;
    m_rect.bottom = rect.bottom;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        RECT r{m_rect.left, top, m_rect.right, top};
        m_entries[i]->Layout(r);
        Expanded(static_cast<int>(i));
        top = r.bottom + Gap();
        m_rect.bottom = r.bottom;
    }
    Sweep();
    // A new layout can discard the runs that held the cursor, so it is set again at the start of
    // the same entry, not at its former place in the text.
    if (m_cursorEntry >= 0) {
        POINT result;
        if (m_cursorEntry < static_cast<int>(m_entries.size())) {
            const RECT& e = m_entries[m_cursorEntry]->GetRect();
            HitTest(result, POINT{e.left, e.top}, dc.Get());
        } else {
            HitTest(result, POINT{1, 1}, dc.Get());
        }
    }
    rect = m_rect;
    return rect;
}

// ---- Painting, selection, copying, taps ----------------------------------------------

int CLayoutDocument::FirstEntryBelow(int y) const
{
    // A binary search, which needs bottoms that rise from entry to entry. An entry ending exactly
    // at y counts as above: with bottoms at 20, 43 and 66, y = 43 gives 2 and y = 42 gives 1. If
    // no entry ends below y the result is the number of entries, so test it before indexing.
    int lo = 0, hi = static_cast<int>(m_entries.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_entries[mid]->GetRect().bottom > y)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void CLayoutDocument::Draw(HDC& dc, int scroll)
{
    const int end = scroll + m_host->GetViewHeight();
    m_scroll = scroll;
    for (int i = FirstEntryBelow(scroll); i < static_cast<int>(m_entries.size()); ++i) {
        if (m_entries[i]->GetRect().top >= end)
            break;
        Expand(i);
        m_entries[i]->Draw(dc, scroll);
    }
    if (m_expanded.size() > kExpandedLimit)
        Sweep();
}

// Entries outside the span are told as well, as long as they are laid out, so that they drop what
// an earlier selection left in them.
void CLayoutDocument::SetSelection(const POINT& from, const POINT& to, HDC& dc)
{
    if (from.x == to.x && from.y == to.y) {
        ClearSelection();
        return;
    }
    m_mayHaveSelection = true;
    m_selTop = std::min(from.y, to.y);
    m_selBottom = std::max(from.y, to.y);
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        const RECT& r = m_entries[i]->GetRect();
        if (r.bottom >= m_selTop && r.top <= m_selBottom)
            Expand(i);
        if (CLayoutMessage* message = MessageOf(m_entries[i].get()); message && message->IsCompact())
            continue;  // nothing laid out, nothing selected
        m_entries[i]->SetSelection(from, to, dc);
    }
}

// Every tap clears the selection: with nothing selected the entries are left
// alone, so a tap costs the same in a log of ten or of ten thousand entries.
void CLayoutDocument::ClearSelection()
{
    if (!m_mayHaveSelection)
        return;
    for (auto& entry : m_entries)
        entry->ClearSelection();
    m_mayHaveSelection = false;
}

void CLayoutDocument::AppendSelectedText(std::u16string& buffer)
{
    for (auto& entry : m_entries)
        entry->AppendSelectedText(buffer);
}

void CLayoutDocument::AppendText(std::u16string& buffer)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i]->AppendText(buffer);
        if (i + 1 < m_entries.size())
            buffer += u"\r\n\r\n";
    }
}

bool CLayoutDocument::OnTap(const POINT& pt)
{
    // Only the entries at the tap's height can take it.
    for (int i = FirstEntryBelow(pt.y); i < static_cast<int>(m_entries.size()); ++i) {
        if (m_entries[i]->GetRect().top > pt.y)
            break;
        Expand(i);
        if (m_entries[i]->OnTap(pt))
            return true;
    }
    return false;
}

// ---- Search -------------------------------------------------------------------------

int CLayoutDocument::Find(const WCHAR* needle, const FindOptions& options, HDC& dc)
{
    return Search(needle, options, dc, true);
}

int CLayoutDocument::FindToEnd(const WCHAR* needle, const FindOptions& options, HDC& dc)
{
    return Search(needle, options, dc, false);
}

// Starts with the last found entry, which goes on from its own last position. With wrap the second
// loop includes start again: after a match in entry 3 of entries 0 to 4 the order is 3, 4, 0, 1,
// 2, 3. The last step can reach matches before the old position, as a failed Find in a label
// resets it. Returns the top of the match or -1.
int CLayoutDocument::Search(const WCHAR* needle, const FindOptions& options, HDC& dc, bool wrap)
{
    ClearSelection();
    m_mayHaveFind = true;
    m_mayHaveSelection = true;  // a found text is shown selected
    const int count = static_cast<int>(m_entries.size());
    auto tryEntry = [&](int i) {
        CLayoutMessage* message = MessageOf(m_entries[i].get());
        // Noted before Expand, so that a message expanded just for this try is compacted again if
        // it does not match. Otherwise one search through a long log would leave every message
        // laid out.
        const bool compact = message && message->IsCompact();
        Expand(i);
        const int top = m_entries[i]->Find(needle, options, dc);
        if (top >= 0)
            m_findEntry = i;
        else if (compact)
            message->Compact();
        return top;
    };
    if (m_findEntry < 0 || m_findEntry >= count) {
        for (int i = 0; i < count; ++i)
            if (const int top = tryEntry(i); top >= 0)
                return top;
        m_findEntry = -1;
        return -1;
    }
    const int start = m_findEntry;
    for (int i = start; i < count; ++i)
        if (const int top = tryEntry(i); top >= 0)
            return top;
    for (int i = 0; wrap && i <= start; ++i)
        if (const int top = tryEntry(i); top >= 0)
            return top;
    m_findEntry = -1;
    return -1;
}

void CLayoutDocument::ResetFind()
{
    m_findEntry = -1;
    if (!m_mayHaveFind)
        return;
    for (auto& entry : m_entries)
        entry->ResetFind();
    m_mayHaveFind = false;
}

// ---- Keyboard cursor ----------------------------------------------------------------

POINT& CLayoutDocument::HitTest(POINT& result, const POINT& pt, HDC& dc)
{
    ResetCursor();
    if (m_entries.empty()) {
        // Index 0 without an entry marks the cursor in an empty document; MoveCursor knows it by
        // the index not being below the size.
        m_cursorEntry = 0;
        return Answer(result, 1, 1);
    }
    // Going upwards, takes the lowest entry that starts at or above the point, so a point in a gap
    // or below the whole log belongs to the entry above it. Entries of type 1 are passed over.
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i) {
        CLayoutBlock* entry = m_entries[i].get();
        if (entry->GetType() == 1 || entry->GetRect().top > pt.y)
            continue;
        m_cursorEntry = i;
        Expand(i);
        return entry->HitTest(result, pt, dc);
    }
    m_cursorEntry = 0;
    Expand(0);
    const RECT& r = m_entries[0]->GetRect();
    return m_entries[0]->HitTest(result, POINT{r.left, r.top}, dc);
}

void CLayoutDocument::ResetCursor()
{
    if (m_cursorEntry >= 0 && m_cursorEntry < static_cast<int>(m_entries.size()))
        m_entries[m_cursorEntry]->ResetCursor();
    m_cursorEntry = -1;
}

int CLayoutDocument::Previous(int index) const
{
    --index;
    if (index >= 0 && m_entries[index]->GetType() == 1)
        --index;
    return index;
}

int CLayoutDocument::Next(int index) const
{
    ++index;
    if (index < static_cast<int>(m_entries.size()) && m_entries[index]->GetType() == 1)
        ++index;
    return index < static_cast<int>(m_entries.size()) ? index : -1;
}

// Moves within the current entry first and changes to a neighbour only when the entry reports that
// the cursor left it: x = -1 for leaving backwards, y = -1 for leaving forwards. Without a
// neighbour the same signal goes back to the caller and the document has no cursor any more.
POINT& CLayoutDocument::MoveCursor(POINT& result, int move, HDC& dc)
{
    if (m_cursorEntry == -1)
        return Answer(result, -1, -1);
    if (m_cursorEntry >= static_cast<int>(m_entries.size())) {
        switch (move) {
        case LayoutMove::Current:
            return Answer(result, 1, 1);
        case LayoutMove::Right:
        case LayoutMove::Down:
        case LayoutMove::NextItem:
            m_cursorEntry = -1;
            return Answer(result, 0, -1);
        case LayoutMove::Left:
        case LayoutMove::Up:
        case LayoutMove::ItemStart:
            m_cursorEntry = -1;
            return Answer(result, -1, 0);
        default:
            return Answer(result, -1, -1);
        }
    }
    CLayoutBlock* entry = m_entries[m_cursorEntry].get();
    POINT caret;
    // Asked before the move, because leaving upwards puts -1 in x and the column would be lost.
    entry->MoveCursor(caret, LayoutMove::Current, dc);
    if (move == LayoutMove::Current) {
        result = caret;
        return result;
    }
    entry->MoveCursor(result, move, dc);
    // Has to come before the two tests below, as a result of -1, -1 would match both.
    if (Untouched(result))
        return result;
    if (result.x == -1) {
        entry->ResetCursor();
        const int prev = Previous(m_cursorEntry);
        if (prev < 0) {
            m_cursorEntry = -1;
            return result;
        }
        m_cursorEntry = prev;
        Expand(prev);
        const RECT& r = m_entries[prev]->GetRect();
        // Left goes to the end of the previous entry, Up to its bottom at the old column,
        // ItemStart to its beginning.
        POINT at{r.right, r.bottom};
        if (move == LayoutMove::Up)
            at = POINT{caret.x, r.bottom};
        else if (move == LayoutMove::ItemStart)
            at = POINT{r.left, r.top};
        return m_entries[prev]->HitTest(result, at, dc);
    }
    if (result.y == -1) {
        entry->ResetCursor();
        const int next = Next(m_cursorEntry);
        if (next < 0) {
            m_cursorEntry = -1;
            return result;
        }
        m_cursorEntry = next;
        Expand(next);
        const RECT& r = m_entries[next]->GetRect();
        POINT at{r.left, r.top};
        if (move == LayoutMove::Down)
            at = POINT{result.x, r.top + 8};
        return m_entries[next]->HitTest(result, at, dc);
    }
    return result;
}
