// Device contexts of the host window. A host hands out one context that
// nested users share (a whole layout of the document measures with one), and
// gives it back to the window when the outermost user is done.
#pragma once

#include <windows.h>

#include "ILayoutHost.h"

// The host's side: one context, counted.
class CSharedDC {
public:
    CSharedDC() = default;
    ~CSharedDC()
    {
        if (m_refs > 0)
            ReleaseDC(m_window, m_dc);
    }
    CSharedDC(const CSharedDC&) = delete;
    CSharedDC& operator=(const CSharedDC&) = delete;

    HDC Acquire(HWND window)
    {
        if (m_refs++ == 0) {
            m_window = window;
            m_dc = GetDC(window);
        }
        return m_dc;
    }
    void Release()
    {
        if (m_refs > 0 && --m_refs == 0) {
            ReleaseDC(m_window, m_dc);
            m_dc = nullptr;
        }
    }

private:
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    int m_refs = 0;
};

// A user's side: the host's context for one operation.
class CHostDC {
public:
    explicit CHostDC(ILayoutHost* host) : m_host(host), m_dc(host->AcquireDC()) {}
    ~CHostDC() { m_host->GiveBackDC(); }
    CHostDC(const CHostDC&) = delete;
    CHostDC& operator=(const CHostDC&) = delete;

    HDC& Get() { return m_dc; }

private:
    ILayoutHost* m_host;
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
