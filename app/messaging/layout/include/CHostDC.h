// A device context of the host window for one operation, with the font of
// the caller selected, given back when the object goes.
#pragma once

#include <windows.h>

class CHostDC {
public:
    explicit CHostDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~CHostDC() { ReleaseDC(m_window, m_dc); }
    CHostDC(const CHostDC&) = delete;
    CHostDC& operator=(const CHostDC&) = delete;

    HDC& Get() { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// Selects a font into a device context and restores the previous one.
class CFontSelection {
public:
    CFontSelection(HDC dc, HFONT font) : m_dc(dc), m_old(font ? SelectObject(dc, font) : nullptr) {}
    ~CFontSelection()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
    }
    CFontSelection(const CFontSelection&) = delete;
    CFontSelection& operator=(const CFontSelection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};
