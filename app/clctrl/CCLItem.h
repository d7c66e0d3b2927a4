// One row of the contact-list tree: a root, a status group, an account, a
// group or a contact. A parent owns its children; items are used only under
// the control's tree lock.
#pragma once

#include <windows.h>

#include <memory>
#include <unordered_map>

#include "ClChildTree.h"

class CMenuInfo;
class IClItemHost;

class CCLItem {
public:
    enum class Kind { Root, StatusGroup, Account, Group, Contact };

    CCLItem() = default;
    CCLItem(const CCLItem&) = delete;
    CCLItem& operator=(const CCLItem&) = delete;
    virtual ~CCLItem();

    virtual int GetHeight() const;
    virtual int GetItemHeight() const = 0;
    virtual int GetRect(RECT& rect) const;
    virtual int GetChildCount() const;
    virtual int GetVisibleChildCount() const;
    virtual void InsertChild(CCLItem* child);
    virtual bool RemoveChild(CCLItem* child);
    virtual void Paint(HDC dc, const RECT& item, const RECT& clip, bool paintChildren);
    virtual CCLItem* HitTest(int x, unsigned y, int width);
    virtual bool OnTap(int x, int y, int width);
    virtual bool OnDoubleTap(int x, int y, int width);
    virtual bool OnEnter();
    virtual void ShowContextMenu(HWND window, int x, int y);
    virtual void FillContextMenu(CMenuInfo& menu);
    virtual CCLItem* GetLastVisible();
    virtual int Compare(const CCLItem* other) const;
    virtual void SetOpen(bool open);
    virtual bool HasUnread() const;
    virtual int GetColumnCount() const;
    virtual int GetColumn() const;

    virtual Kind GetKind() const = 0;
    virtual int GetId() const { return 0; }

    // The links below are kept by InsertChild and RemoveChild.
    CCLItem* parent = nullptr;
    CCLItem* next = nullptr;
    CCLItem* prev = nullptr;
    CCLItem* firstChild = nullptr;
    BYTE selected = 0;

    bool IsVisible() const { return m_visible != 0; }
    void SetVisible(bool visible);
    bool IsOpen() const { return m_open != 0; }
    // Opens or closes the item without storing it, unlike SetOpen.
    void SetOpenFlag(bool open);
    // Lays out every item under this one again, after a change of columns
    // or of screen density.
    void RelayoutAll();

    CCLItem* LastChild() const { return m_lastChild; }
    // The nearest visible sibling after or before this item, or null.
    CCLItem* NextVisible() const;
    CCLItem* PrevVisible() const;
    // The child with the id (the first inserted of that id), or null.
    CCLItem* ChildById(int id) const;
    bool IsAncestorOf(const CCLItem* item) const;  // or the item itself

protected:
    IClItemHost* Host() const;
    // Header row, selection band and stacked children.
    void PaintBase(HDC dc, const RECT& item, const RECT& clip, bool paintChildren);
    // Children in rows of GetColumnCount cells.
    int GridHeight(bool countHidden) const;
    CCLItem* GridHitTest(int x, unsigned y, int width);
    bool EndsGridRow(int rank, int column, int columns) const;
    void PaintGrid(HDC dc, const RECT& item, const RECT& clip, int columns);
    // This item's height changed: its parents' sums follow, up to the root.
    void Relayout();
    int StyleColumns(int columns) const { return columns < 1 ? 1 : columns; }
    virtual int GridColumns() const { return 1; }

    friend class CCLRootItem;

private:
    friend class ClChildTree;

    void ForgetId(CCLItem* child);
    // Sums the heights under this item again, bottom up.
    void LayOutChildren();

    BYTE m_visible = 1;
    BYTE m_open = 1;
    CCLItem* m_lastChild = nullptr;
    // This item's node in its parent's tree of children.
    ClChildNode m_node;
    // The children in list order with their counts and heights, and by id;
    // further children of an id already taken wait in m_sameIds, made when
    // the first such one comes.
    ClChildTree m_children;
    std::unordered_map<int, CCLItem*> m_childById;
    std::unique_ptr<std::unordered_multimap<int, CCLItem*>> m_sameIds;
};
