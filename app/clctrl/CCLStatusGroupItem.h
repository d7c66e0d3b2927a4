// One of the three status groups of simple mode: "Online", "Offline" and
// "Not in list", holding the contacts of every account in a grid.
#pragma once

#include "CCLItem.h"
#include "ClStyles.h"

class CCLStatusGroupItem final : public CCLItem {
public:
    enum { Online = 0, Offline = 1, NotInList = 2 };

    CCLStatusGroupItem(int index, ItemStyle* style) : index(index), style(style) {}

    int GetHeight() const override { return GridHeight(true); }
    int GetItemHeight() const override { return ClScaleY(18); }
    void Paint(HDC dc, const RECT& item, const RECT& clip, bool paintChildren) override;
    CCLItem* HitTest(int x, unsigned y, int width) override { return GridHitTest(x, y, width); }
    bool OnTap(int x, int y, int width) override;
    void SetOpen(bool open) override;
    Kind GetKind() const override { return Kind::StatusGroup; }
    int GetId() const override { return index; }

    int index;
    ItemStyle* style;

protected:
    int GridColumns() const override { return style ? style->columns : 1; }
};
