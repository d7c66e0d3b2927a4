// A contact, in a group (group mode) or a status group (simple mode).
#pragma once

#include "CCLItem.h"
#include "CJuxString.h"
#include "ClStyles.h"
#include "ContactStatus.h"

class CCLContactItem final : public CCLItem {
public:
    CCLContactItem(int contact, int account, const CJuxString& alias, AccountStyle* style)
        : contact(contact), account(account), alias(alias), style(style)
    {
    }

    int GetItemHeight() const override { return ClScaleY(20); }
    int GetRect(RECT& rect) const override;
    void Paint(HDC dc, const RECT& item, const RECT& clip, bool paintChildren) override;
    bool OnTap(int x, int y, int width) override;
    bool OnDoubleTap(int x, int y, int width) override;
    bool OnEnter() override;
    void ShowContextMenu(HWND window, int x, int y) override;
    void FillContextMenu(CMenuInfo& menu) override;
    int Compare(const CCLItem* other) const override;
    bool HasUnread() const override { return unread != 0; }
    int GetColumnCount() const override { return style && style->columns > 0 ? style->columns : 1; }
    Kind GetKind() const override { return Kind::Contact; }
    int GetId() const override { return contact; }

    int contact;
    int account;
    CJuxString alias;
    AccountStyle* style;
    BYTE statusPending = 1;  // 1 not known yet, 2 asked, 0 known
    ContactStatus status;
    BYTE unread = 0;
    // In a group of the list (else at the top level or not in the list); a
    // move makes the contact's items anew.
    BYTE listed = 1;
};

// Case-insensitive order of two texts (negative, 0, positive).
int ClCompareNoCase(const WCHAR* a, const WCHAR* b);
