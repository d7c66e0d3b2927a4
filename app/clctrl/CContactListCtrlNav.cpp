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
    for (CCLItem* s = current->prev; s; s = s->prev) {
        if (!s->visible)
            continue;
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
    if (current->open && current->firstChild) {
        int columns = current->firstChild->GetColumnCount();
        int r = m_rememberedColumn;
        if (r >= columns)
            r = columns - 1;
        CCLItem* candidate = nullptr;
        for (CCLItem* child = current->firstChild; child; child = child->next) {
            if (!child->visible)
                continue;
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
    for (CCLItem* s = current->next; s && seen < n; s = s->next) {
        if (!s->visible)
            continue;
        candidate = s;
        ++seen;
    }
    if (candidate && candidate->GetColumn() <= m_rememberedColumn) {
        SetCurrentItem(candidate);
        return;
    }
    for (CCLItem* ancestor = current->parent; ancestor; ancestor = ancestor->parent) {
        for (CCLItem* s = ancestor->next; s; s = s->next) {
            if (s->visible) {
                SetCurrentItem(s);
                return;
            }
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
