// Argument of "CL current item changed": the new current item (may be null).
// The pointer is only valid under the control's tree lock; kind and id stay
// usable afterwards.
#pragma once

#include "CCLItem.h"
#include "CEventArg.h"

class CItemEventArg : public CEventArg {
public:
    explicit CItemEventArg(CCLItem* item)
        : m_item(item), m_kind(item ? item->GetKind() : CCLItem::Kind::Root), m_id(item ? item->GetId() : 0)
    {
    }

    CCLItem* GetItem() const { return m_item; }
    CCLItem::Kind GetKind() const { return m_kind; }
    int GetId() const { return m_id; }

protected:
    ~CItemEventArg() override = default;

private:
    CCLItem* m_item;
    CCLItem::Kind m_kind;
    int m_id;
};
