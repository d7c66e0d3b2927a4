// Arrow-key moves over the grid of the current tree.
#include "CContactListCtrl.h"

void CContactListCtrl::MoveUp()
{
    CJuxLock lock(m_lock);
    CCLItem* current = m_current;
    if (!current)
        return;
    int n = current->GetColumnCount();
    int c = current->GetColumn();
    int r = m_rememberedColumn;
    int steps = n;
    if (r < n && c < r)
        steps = n + c - r;
    for (CCLItem* s = current->PrevVisible(); s; s = s->PrevVisible()) {
        if (--steps > 0)
            continue;
        CCLItem* t = s->GetLastVisible();
        if (t == s) {
            SetCurrentItem(s);
            return;
        }
        if (t->GetColumn() <= r) {
            SetCurrentItem(t);
            return;
        }
        steps = t->GetColumn() - r;
        s = t;  // continue with the previous siblings of t
    }
    if (current->parent && current->parent->GetKind() != CCLItem::Kind::Root)
        SetCurrentItem(current->parent);
}

void CContactListCtrl::MoveDown()
{
    CJuxLock lock(m_lock);
    CCLItem* current = m_current;
    if (!current)
        return;
    if (current->IsOpen() && current->firstChild) {
        int columns = current->firstChild->GetColumnCount();
        int r = m_rememberedColumn;
        if (r >= columns)
            r = columns - 1;
        CCLItem* candidate = nullptr;
        CCLItem* first = current->firstChild;
        for (CCLItem* child = first->IsVisible() ? first : first->NextVisible(); child; child = child->NextVisible()) {
            candidate = child;
            if (r-- <= 0)
                break;
        }
        if (candidate) {
            SetCurrentItem(candidate);
            return;
        }
    }
    int n = current->GetColumnCount();
    CCLItem* candidate = nullptr;
    int seen = 0;
    for (CCLItem* s = current->NextVisible(); s && seen < n; s = s->NextVisible()) {
        candidate = s;
        ++seen;
    }
    if (candidate && candidate->GetColumn() <= m_rememberedColumn) {
        SetCurrentItem(candidate);
        return;
    }
    for (CCLItem* ancestor = current->parent; ancestor; ancestor = ancestor->parent) {
        if (CCLItem* s = ancestor->NextVisible()) {
            SetCurrentItem(s);
            return;
        }
    }
}

void CContactListCtrl::MoveLeft()
{
    CJuxLock lock(m_lock);
    CCLItem* current = m_current;
    if (!current)
        return;
    if (current->GetColumn() > 0 && current->prev) {
        SetCurrentItem(current->prev);
        --m_rememberedColumn;
    } else if (current->parent && current->parent->GetKind() != CCLItem::Kind::Root) {
        SetCurrentItem(current->parent);
        m_rememberedColumn = current->parent->GetColumn();
    }
}

void CContactListCtrl::MoveRight()
{
    CJuxLock lock(m_lock);
    CCLItem* current = m_current;
    if (!current)
        return;
    if (current->GetColumn() < current->GetColumnCount() - 1 && current->next) {
        SetCurrentItem(current->next);
        ++m_rememberedColumn;
    }
}
