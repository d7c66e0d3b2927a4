// A child window showing one smiley of the current set, animated with every
// other window of the same smiley. It paints nothing while blank (from
// creation until StartAnimation, and after Blank). Stylus presses go on to
// the parent in the parent's coordinates.
#pragma once

#include <atomic>

#include "CWnd.h"

struct AnimationGroup;

class CAnimatedImageWnd : public CWnd {
public:
    CAnimatedImageWnd(HINSTANCE instance, HWND parent, int smileyIndex);

protected:
    void OnPaint(CJuxDrawContext* context) override;
    void OnDestroy() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH GetBkBrush() override;

public:
    ~CAnimatedImageWnd() override;

    void StartAnimation();
    void StopAnimation();
    void Blank();
    // Moves the window's top-left corner to (x, y) in its parent; nothing
    // happens when Place put it there last.
    void Place(int x, int y);
    POINT GetPlace() const { return m_place; }

    int GetSmileyIndex() const { return m_smileyIndex; }
    bool IsBlank() const { return m_blank.load(); }
    AnimationGroup* GetGroup() const { return m_group; }

private:
    int m_smileyIndex;
    AnimationGroup* m_group = nullptr;
    int m_registered = 0;
    std::atomic<bool> m_blank{true};
    POINT m_place{0, 0};
};
