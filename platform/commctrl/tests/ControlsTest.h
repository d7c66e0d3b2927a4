// A parent window for common-control tests: records what its controls report
// and lets a test answer WM_NOTIFY.
#pragma once

#include <functional>

#include "TestWindow.h"
#include "commctrl.h"

// One record per WM_NOTIFY. ParentProc zero-fills it and copies just what belongs to the code, so
// the rest reads as zero. Copying is needed because the structure behind lParam is valid only
// while the message is handled.
struct Note {
    UINT code;
    UINT_PTR id;
    NMITEMACTIVATE item;   // list-view notifications
    NMDATETIMECHANGE date; // DTN_DATETIMECHANGE
    NMUPDOWN updown;       // UDN_DELTAPOS
    DWORD stage;           // NM_CUSTOMDRAW
    DWORD_PTR itemSpec;
    WORD vkey;             // LVN_KEYDOWN
};

class ControlsTest : public WindowTest {
protected:
    // Static because ParentProc, as a window procedure, has no this pointer; SetUp clears what the
    // previous test left.
    inline static std::vector<Note> notes;
    inline static std::vector<DRAWITEMSTRUCT> drawn;
    inline static std::function<LRESULT(NMHDR*)> onNotify;
    inline static UINT measuredHeight = 0;

    void SetUp() override {
        WindowTest::SetUp();
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_ALL_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
        // The class stays registered for the whole process and registering the name again would
        // fail, so the local static does it once and later tests reuse the result.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ParentProc;
            wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            wc.lpszClassName = u"ControlsParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Reset before the window is created, because CreateWindowExW already sends messages to
        // ParentProc.
        notes.clear();
        drawn.clear();
        onNotify = nullptr;
        measuredHeight = 0;
        parent = CreateWindowExW(0, u"ControlsParent", u"Parent", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent);
    }
    void TearDown() override {
        // A handler may hold references to locals of the test body, which are gone by now, so it
        // is dropped before the base class cleans up.
        onNotify = nullptr;
        WindowTest::TearDown();
    }

    // For a child window the menu argument carries the control id, which comes back as idFrom in
    // notifications. It uses parent, so call it after SetUp.
    HWND Control(LPCWSTR cls, DWORD style, int x, int y, int w, int h, int id, LPCWSTR text = u"") {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    std::vector<Note> NotesOf(UINT code) const {
        std::vector<Note> out;
        for (const Note& n : notes) {
            if (n.code == code) out.push_back(n);
        }
        return out;
    }
    // x and y are relative to hwnd. Pending work is run before returning, so a test can check the
    // outcome at once.
    static void TapAt(HWND hwnd, int x, int y) {
        POINT p = ScreenOf(hwnd, x, y);
        jux::test::Tap(p.x, p.y);
        jux::test::RunUntilIdle();
    }
    // Takes 0xAARRGGBB, unlike a COLORREF, which has red in the lowest byte. 0xFFFF0000 passes
    // with 255, 0 and 0.
    static bool IsReddish(uint32_t argb) {
        return ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) < 60 && (argb & 0xFF) < 60;
    }

    HWND parent = nullptr;

private:
    static LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        MessageLog::Get().Add(Seen{hwnd, msg, wParam, lParam});
        if (msg == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            Note n{};
            n.code = hdr->code;
            n.id = hdr->idFrom;
            switch (hdr->code) {
                case LVN_ITEMCHANGED: case LVN_ITEMACTIVATE: case NM_CLICK: case NM_DBLCLK:
                    n.item = *reinterpret_cast<NMITEMACTIVATE*>(lParam);
                    break;
                case DTN_DATETIMECHANGE: n.date = *reinterpret_cast<NMDATETIMECHANGE*>(lParam); break;
                case UDN_DELTAPOS: n.updown = *reinterpret_cast<NMUPDOWN*>(lParam); break;
                case NM_CUSTOMDRAW:
                    n.stage = reinterpret_cast<NMCUSTOMDRAW*>(lParam)->dwDrawStage;
                    n.itemSpec = reinterpret_cast<NMCUSTOMDRAW*>(lParam)->dwItemSpec;
                    break;
                case LVN_KEYDOWN: n.vkey = reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey; break;
                default: break;
            }
            // Stored before the handler runs; the handler's answer then becomes the result the
            // control sees.
            notes.push_back(n);
            return onNotify ? onNotify(hdr) : 0;
        }
        if (msg == WM_DRAWITEM) {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn.push_back(*di);
            // Red for a selected row lets a test read the state back from the screen with
            // IsReddish.
            HBRUSH b = CreateSolidBrush((di->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 255));
            FillRect(di->hDC, &di->rcItem, b);
            DeleteObject(b);
            return TRUE;
        }
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Zero keeps the height the control proposed.
            if (measuredHeight) mi->itemHeight = measuredHeight;
            return TRUE;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};
