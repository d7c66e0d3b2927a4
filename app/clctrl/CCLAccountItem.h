// An account in group mode, holding its groups stacked under its header.
#pragma once

#include "CCLItem.h"
#include "CJuxString.h"
#include "ClStyles.h"

// Serves as the parent row in group mode. Its height covers only the header, and its id is the
// account number.
class CCLAccountItem final : public CCLItem {
public:
    CCLAccountItem(int account, const CJuxString& name, const AccountStyle& style)
        : account(account), name(name), style(style)
    {
    }

    int GetItemHeight() const override { return ClScaleY(18); }
    void Paint(HDC dc, const RECT& item, const RECT& clip, bool paintChildren) override;
    bool OnTap(int x, int y, int width) override;
    void ShowContextMenu(HWND window, int x, int y) override;
    void FillContextMenu(CMenuInfo& menu) override;
    void SetOpen(bool open) override;
    Kind GetKind() const override { return Kind::Account; }
    int GetId() const override { return account; }

    int account;
    CJuxString name;
    // The item's own copy. A contact item keeps only a pointer to its style, so that style has to
    // outlive the contact item.
    AccountStyle style;
};
