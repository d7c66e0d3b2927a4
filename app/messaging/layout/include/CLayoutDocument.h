// The root of a chat log: its entries (messages, info lines, separators),
// oldest first, laid out one below the other 3 pixels apart. It draws the
// visible ones, spreads selection, copying, search, taps and the keyboard
// cursor over them, marks sent messages delivered, and keeps the number of
// animated smileys in the log within the "Smailes Num" setting, newest
// messages first.
//
// GUI thread only; items made on other threads arrive through the view's
// posted messages.
#pragma once

#include <memory>
#include <vector>

#include "CLayoutBlock.h"
#include "ChatMessageItem.h"

class CLayoutDocument : public CLayoutBlock {
public:
    CLayoutDocument(ILayoutHost* host, bool noSmileys);
    ~CLayoutDocument() override;

    int GetType() const override { return 0; }
    void Draw(HDC& dc, int scroll) override;
    void SetSelection(const POINT& from, const POINT& to, HDC& dc) override;
    void ClearSelection() override;
    void AppendSelectedText(std::u16string& buffer) override;
    bool OnTap(const POINT& pt) override;
    POINT& HitTest(POINT& result, const POINT& pt, HDC& dc) override;
    void ResetCursor() override;
    POINT& MoveCursor(POINT& result, int move, HDC& dc) override;
    RECT& Layout(RECT& rect) override;
    int Find(const WCHAR* needle, const FindOptions& options, HDC& dc) override;
    void ResetFind() override;
    void AppendText(std::u16string& buffer) override;
    void ShiftY(int dy) override;

    // Appends an entry for the item and lays it out below the others.
    void AddItem(const ChatMessageItem& item);
    // Puts entries for the items (oldest first) before the others, lays them
    // out from the document's top and moves the others down; answers how far
    // they moved. Older entries show smiley pictures only while the budget
    // that newer entries leave allows.
    int PrependItems(const std::vector<ChatMessageItem>& items);
    // Deletes `count` entries from index `from` on and moves the entries
    // after them up to close the gap; answers how far they moved. Search and
    // cursor positions in the deleted entries are dropped, the others follow
    // their entries.
    int RemoveEntries(int from, int count);
    // Message entries among [from, from + count).
    int CountMessages(int from, int count) const;
    // Like Find, but without going round to the first entry after the last:
    // -1 when nothing is found from the search position to the end.
    int FindToEnd(const WCHAR* needle, const FindOptions& options, HDC& dc);
    void Clear();
    // The newest message entry with the id gets the picture.
    void SetMessageAck(int messageId, int image);
    void MoveImageWindows(int scroll);
    // Where the view is now (entries near it stay laid out).
    void SetScrollPosition(int scroll) { m_scroll = scroll; }
    // Turns every smiley back into text (the smiley set is going away).
    void RemoveAllSmileys();

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    CLayoutBlock* GetEntry(int index) const { return m_entries[index].get(); }
    int GetCursorEntry() const { return m_cursorEntry; }
    int GetFindEntry() const { return m_findEntry; }
    // Index of the first entry whose bottom lies below y (the count when none).
    int FirstEntryBelow(int y) const;

private:
    // Message entries far from the view keep only their texts and rectangle
    // (CLayoutMessage::Compact); these lay them out again when needed.
    void Expand(int index);
    void Expanded(int index);
    // Compacts the laid-out messages outside the view and its margin, except
    // those holding the cursor, the search position or the selection.
    void Sweep();
    bool Keeps(int index) const;
    std::unique_ptr<CLayoutBlock> MakeEntry(const ChatMessageItem& item, bool noSmileys) const;
    int Search(const WCHAR* needle, const FindOptions& options, HDC& dc, bool wrap);
    // Lays entries [from, to] out again, the first keeping its top.
    void Relayout(int from, int to);
    // Lays out again the entries of `changed` (ascending) that lie before
    // `end`, the first keeping its top; the entries between them only move
    // by what the height of those above changed.
    void RelayoutChanged(const std::vector<int>& changed, int end);
    void ApplySmileyBudget();
    int Gap() const;
    int Previous(int index) const;
    int Next(int index) const;

    std::vector<std::unique_ptr<CLayoutBlock>> m_entries;
    bool m_noSmileys;
    int m_findEntry = -1;
    int m_cursorEntry = -1;
    // Whether an entry may hold a selection or a search position.
    bool m_mayHaveSelection = false;
    bool m_mayHaveFind = false;
    // Every message entry below this index shows no smiley pictures any more.
    int m_smileyFloor = 0;
    // Entries that had smiley windows when last looked at, oldest first.
    std::vector<int> m_withSmileys;
    // Message entries laid out in full (may hold compacted ones too).
    std::vector<int> m_expanded;
    int m_scroll = 0;  // the view's position when last told
    int m_selTop = 0;  // the band the selection was last set over
    int m_selBottom = 0;
};
