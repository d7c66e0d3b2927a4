/*
 * Does set arithmetic on pixel areas held as half-open rectangles, whose right and bottom edges
 * lie just outside. Intersect and Subtract build a fresh list from the cut pieces, dropping empty
 * ones, and Unite and Xor are made from Subtract, so the rectangles stay free of overlap. Pieces
 * are not merged again, so one area can be held in several ways and must be compared with
 * SameArea, not rectangle by rectangle.
 */
#include "RectList.h"

#include <algorithm>

#include <wingdi.h>

namespace jux::gdi {

bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT RectAnd(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

RECT RectList::Bounds() const {
    if (m_rects.empty()) return {0, 0, 0, 0};
    RECT b = m_rects[0];
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool RectList::Contains(int x, int y) const {
    for (const RECT& r : m_rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

bool RectList::Overlaps(const RECT& rect) const {
    for (const RECT& r : m_rects)
        if (!RectEmpty(RectAnd(r, rect))) return true;
    return false;
}

int RectList::Complexity() const {
    if (m_rects.empty()) return NULLREGION;
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void RectList::Offset(int dx, int dy) {
    for (RECT& r : m_rects) r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void RectList::Intersect(const RECT& rect) {
    std::vector<RECT> out;
    for (const RECT& r : m_rects) {
        RECT i = RectAnd(r, rect);
        if (!RectEmpty(i)) out.push_back(i);
    }
    m_rects = std::move(out);
}

void RectList::Intersect(const RectList& other) {
    std::vector<RECT> out;
    for (const RECT& a : m_rects)
        for (const RECT& b : other.m_rects) {
            RECT i = RectAnd(a, b);
            if (!RectEmpty(i)) out.push_back(i);
        }
    m_rects = std::move(out);
}

// Cutting (3,3)-(6,6) from (0,0)-(10,10) leaves full-width strips for rows 0..3 and 6..10, and
// side pieces for columns 0..3 and 6..10 that cover only the cut's rows, so no pieces overlap.
void RectList::Subtract(const RECT& cut) {
    if (RectEmpty(cut)) return;
    std::vector<RECT> out;
    for (const RECT& r : m_rects) {
        RECT i = RectAnd(r, cut);
        if (RectEmpty(i)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: above, below, left and right of the cut.
        RECT pieces[4] = {{r.left, r.top, r.right, i.top},
                          {r.left, i.bottom, r.right, r.bottom},
                          {r.left, i.top, i.left, i.bottom},
                          {i.right, i.top, r.right, i.bottom}};
        for (const RECT& p : pieces)
            if (!RectEmpty(p)) out.push_back(p);
    }
    m_rects = std::move(out);
}

void RectList::Subtract(const RectList& other) {
    for (const RECT& r : other.m_rects) Subtract(r);
}

void RectList::Unite(const RectList& other) {
    RectList extra = other;
    // Only the part of `other` not yet covered is appended, so no pixel is held twice.
    for (const RECT& r : m_rects) extra.Subtract(r);
    m_rects.insert(m_rects.end(), extra.m_rects.begin(), extra.m_rects.end());
}

void RectList::Xor(const RectList& other) {
    RectList a = *this;
    a.Subtract(other);
    RectList b = other;
    // This needs the old area, so it must come before m_rects is replaced.
    b.Subtract(*this);
    m_rects = std::move(a.m_rects);
    m_rects.insert(m_rects.end(), b.m_rects.begin(), b.m_rects.end());
}

bool RectList::SameArea(const RectList& other) const {
    RectList a = *this;
    a.Xor(other);
    return a.Empty();
}

}  // namespace jux::gdi
