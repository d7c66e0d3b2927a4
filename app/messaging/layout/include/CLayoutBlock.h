// An element that lays out its own children and can be searched and copied
// whole.
#pragma once

#include "CLayoutElement.h"
#include "FindOptions.h"

class CLayoutBlock : public CLayoutElement {
public:
    using CLayoutElement::CLayoutElement;

    // Lays out from the rectangle's left, top and right; on return the
    // rectangle is the element's own, bottom included.
    virtual RECT& Layout(RECT& rect) = 0;
    // Selects the next occurrence after the previous one and answers the top
    // of its first run, or -1 (the next search starts over).
    virtual int Find(const WCHAR* needle, const FindOptions& options, HDC& dc) = 0;
    virtual void ResetFind() = 0;
    // The whole text in the copy-all form.
    virtual void AppendText(std::u16string& buffer) = 0;
    // Moves the laid-out element down by dy pixels (up when negative) as it
    // stands, without laying it out again; smiley windows wait for the next
    // MoveImageWindows.
    virtual void ShiftY(int dy) = 0;
};
