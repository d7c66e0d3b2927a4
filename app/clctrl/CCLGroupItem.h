// A group of an account in group mode; id 0 is the account's "Not in list".
#pragma once

#include "CCLItem.h"
#include "CJuxString.h"
#include "ClStyles.h"

// Sets its visible children in a grid as wide as the style's column count. Height and hit tests
// both go to the grid helpers of the base class, so they agree on the cells; GridHeight(false)
// leaves hidden children out of the row count. The style is not deleted here and may be null,
// which gives one column.
class CCLGroupItem final : public CCLItem {
public:
    CCLGroupItem(int group, const CJuxString& name, ItemStyle* style) : group(group), name(name), style(style) {}

    int GetHeight() const override { return GridHeight(false); }
    int GetItemHeight() const override { return ClScaleY(18); }
    void Paint(HDC dc, const RECT& item, const RECT& clip, bool paintChildren) override;
    CCLItem* HitTest(int x, unsigned y, int width) override { return GridHitTest(x, y, width); }
    bool OnTap(int x, int y, int width) override;
    void ShowContextMenu(HWND window, int x, int y) override;
    void FillContextMenu(CMenuInfo& menu) override;
    int Compare(const CCLItem* other) const override;
    void SetOpen(bool open) override;
    Kind GetKind() const override { return Kind::Group; }
    int GetId() const override { return group; }

    int GetOnlineCount() const;

    int group;
    CJuxString name;
    ItemStyle* style;

protected:
    int GridColumns() const override { return style ? style->columns : 1; }
};
