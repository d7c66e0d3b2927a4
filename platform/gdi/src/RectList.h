// A set of pixels kept as non-overlapping rectangles (regions and clips).
#pragma once

#include <vector>

#include <wintypes.h>

namespace jux::gdi {

bool RectEmpty(const RECT& r);
RECT RectAnd(const RECT& a, const RECT& b);  // may be empty

class RectList {
public:
    RectList() = default;
    explicit RectList(const RECT& r) { Add(r); }

    const std::vector<RECT>& Rects() const { return m_rects; }
    bool Empty() const { return m_rects.empty(); }
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    bool Overlaps(const RECT& r) const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Complexity() const;

    void Offset(int dx, int dy);
    void Intersect(const RECT& r);
    void Intersect(const RectList& other);
    void Subtract(const RECT& r);
    void Subtract(const RectList& other);
    void Unite(const RectList& other);
    void Xor(const RectList& other);
    bool SameArea(const RectList& other) const;

private:
    void Add(const RECT& r) {
        if (!RectEmpty(r)) m_rects.push_back(r);
    }
    std::vector<RECT> m_rects;
};

}  // namespace jux::gdi
