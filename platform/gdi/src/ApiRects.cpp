// Rectangle helpers.
#include <algorithm>

#include <wingdi.h>

// Does plain rectangle arithmetic without a DC or the GDI lock. Rectangles include their left and
// top edges but not their right and bottom ones. Intersection, union and subtraction rely on
// IsRectEmpty and write an all-zero rectangle when they return FALSE for an empty result. Null
// pointers give FALSE, except in IsRectEmpty, where null counts as empty.
BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dest, const RECT* src) {
    if (!dest || !src) return FALSE;
    *dest = *src;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    *r = {r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
    return TRUE;
}

BOOL InflateRect(LPRECT r, int dx, int dy) {
    // Negative amounts shrink the rectangle and may push its edges past each other, which
    // IsRectEmpty then reports as empty.
    if (!r) return FALSE;
    *r = {r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->left >= r->right || r->top >= r->bottom; }

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    // Computed in a local first, so dest may be the same rectangle as a or b.
    RECT i{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&i)) {
        *dest = {0, 0, 0, 0};
        return FALSE;
    }
    *dest = i;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dest = {0, 0, 0, 0};
        return FALSE;
    }
    // An empty operand is left out altogether, so its coordinates cannot stretch the union.
    if (ea) *dest = *b;
    else if (eb) *dest = *a;
    else
        *dest = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // Only a cut across the whole width or height leaves a rectangle.
        if (i.left == r.left && i.right == r.right) {
            // Taking {0,0,10,4} from {0,0,10,10} leaves {0,4,10,10}. If b covers a completely, top
            // meets bottom and the empty case below applies; a band through the middle leaves a
            // unchanged.
            if (i.top == r.top) r.top = i.bottom;
            else if (i.bottom == r.bottom) r.bottom = i.top;
        } else if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left) r.left = i.right;
            else if (i.right == r.right) r.right = i.left;
        }
    }
    if (IsRectEmpty(&r)) {
        *dest = {0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL PtInRect(const RECT* r, POINT pt) {
    // For the range 0..10, a coordinate of 9 is inside and 10 is outside, so adjoining rectangles
    // never share a point.
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    // Coordinates are compared as they are, so two empty rectangles at different places are not
    // equal.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
