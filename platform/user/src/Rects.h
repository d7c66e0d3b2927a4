// Rectangle arithmetic used inside the window manager.
#pragma once

#include <algorithm>

#include "wintypes.h"

namespace jux::user {

// Right and bottom are exclusive, so zero or negative width or height counts as empty.
inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

inline RECT Inflate(RECT r, int dx, int dy) { return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

inline RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Every empty result becomes the same zero rect, so disjoint inputs never yield inverted
    // edges.
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

inline RECT Union(const RECT& a, const RECT& b) {
    // Empty inputs are skipped; otherwise a zero rect would stretch the result to the origin.
    if (Empty(a)) {
        return b;
    }
    if (Empty(b)) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Half-open: of two rects sharing an edge, only one contains a point on it.
inline bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

inline bool Overlaps(const RECT& a, const RECT& b) { return !Empty(Intersect(a, b)); }

}  // namespace jux::user
