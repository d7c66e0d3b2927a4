// Shared pieces of the control tests: an owner window that records what the
// program would see and runs scripted steps whenever a modal loop idles.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "TestIds.h"
#include "jux/TestScreen.h"
#include "windows.h"

// Gives control and dialog tests a parent window, a record of what it was told and a way to act
// inside a blocking call. OwnerProc and RecordingDialogProc append to Notes, which CodesFrom,
// DrawStates and Saw filter. Modal calls do not return until they end, so a test queues its steps
// in Script beforehand and OwnerProc runs one per WM_ENTERIDLE. Both lists outlive a single test,
// so the ControlTest fixture empties them before and after.
struct Note {
    HWND from;
    UINT msg;
    // Control identifier for WM_COMMAND, scroll code for the scroll messages, item identifier for
    // WM_MEASUREITEM, and control or menu item identifier for WM_DRAWITEM.
    int id;
    // Notification code, scroll position or itemData in the same order; for WM_DRAWITEM the state
    // sits in the low word and the action in the high word.
    int code;
};

inline std::vector<Note>& Notes() {
    // A static inside an inline function is one object for the whole program, so all source files
    // that include this header share the list.
    static std::vector<Note> notes;
    return notes;
}

// Codes of WM_COMMAND notes from control `id`, in order.
inline std::vector<int> CodesFrom(int id) {
    std::vector<int> out;
    for (const Note& n : Notes()) {
        if (n.msg == WM_COMMAND && n.id == id) {
            out.push_back(n.code);
        }
    }
    return out;
}

// itemState of each WM_DRAWITEM for `id`, or its itemAction.
inline std::vector<int> DrawStates(int id, bool actions = false) {
    std::vector<int> out;
    for (const Note& n : Notes()) {
        if (n.msg == WM_DRAWITEM && n.id == id) {
            // Undoes the packing in OwnerProc: 0x20001 splits into action 2, ODA_SELECT, and state
            // 1, ODS_SELECTED.
            out.push_back(actions ? n.code >> 16 : n.code & 0xFFFF);
        }
    }
    return out;
}

inline bool Saw(int id, int code) {
    for (int c : CodesFrom(id)) {
        if (c == code) {
            return true;
        }
    }
    return false;
}

// Steps run one per idle moment of a modal loop (dialog or menu).
inline std::deque<std::function<void()>>& Script() {
    static std::deque<std::function<void()>> script;
    return script;
}

inline LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            Notes().push_back(Note{reinterpret_cast<HWND>(lParam), msg, LOWORD(wParam), HIWORD(wParam)});
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            Notes().push_back(Note{reinterpret_cast<HWND>(lParam), msg, LOWORD(wParam), HIWORD(wParam)});
            return 0;
        case WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            Notes().push_back(Note{nullptr, msg, static_cast<int>(mis->itemID), static_cast<int>(mis->itemData)});
            // Owner-drawn items get one fixed size, whatever their data.
            mis->itemWidth = 100;
            mis->itemHeight = 30;
            return TRUE;
        }
        case WM_DRAWITEM: {
            // Owner-drawn items: green when selected, blue otherwise.
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // Menu items have no control identifier, so their item identifier is used instead.
            const int id = dis->CtlType == ODT_MENU ? static_cast<int>(dis->itemID) : static_cast<int>(dis->CtlID);
            Notes().push_back(Note{dis->hwndItem, msg, id, static_cast<int>(dis->itemState | (dis->itemAction << 16))});
            HBRUSH brush = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 255, 0) : RGB(0, 0, 255));
            FillRect(dis->hDC, &dis->rcItem, brush);
            DeleteObject(brush);
            return TRUE;
        }
        case WM_ENTERIDLE:
            if (Script().empty()) {
                // With no step left nothing would end the loop and the test would hang, so it is
                // failed and the menu or dialog closed. The result -2 matches no button
                // identifier.
                ADD_FAILURE() << "a modal loop is waiting with no step left";
                if (wParam == MSGF_MENU) {
                    EndMenu();
                } else {
                    EndDialog(reinterpret_cast<HWND>(lParam), -2);
                }
            } else {
                // The step is taken off the queue before it runs, because it may open another
                // modal loop, which must find the next step and not this one again.
                auto step = Script().front();
                Script().pop_front();
                step();
            }
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A dialog procedure that records commands and ends on OK and Cancel.
inline INT_PTR RecordingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        // Recorded before EndDialog, so the command that closes the dialog is in the list too.
        Notes().push_back(Note{reinterpret_cast<HWND>(lParam), msg, LOWORD(wParam), HIWORD(wParam)});
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    }
    // TRUE for WM_INITDIALOG lets the dialog manager set the initial focus; other messages are
    // left to its default handling.
    return msg == WM_INITDIALOG;
}

inline POINT CentreOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void TapOn(HWND hwnd) {
    // The tap goes to a screen point, not to the handle, so a window lying over the centre would
    // receive it.
    POINT p = CentreOf(hwnd);
    jux::test::Tap(p.x, p.y);
}

inline std::u16string TextOf(HWND hwnd) {
    // Holds 511 characters and the terminator; longer text is cut.
    WCHAR buffer[512];
    GetWindowTextW(hwnd, buffer, 512);
    return buffer;
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen is chosen before the first window is created on it.
        jux::test::UseHeadlessScreen(Mode());
        // The class stays registered for the life of the process and a second registration would
        // fail, so it is done once and the result kept for later tests.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = OwnerProc;
            wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            wc.lpszClassName = u"TestOwner";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_owner = CreateWindowExW(0, u"TestOwner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_owner);
        // Messages caused by creating the owner are handled first and their notes dropped, so a
        // test starts from empty lists.
        jux::test::RunUntilIdle();
        Notes().clear();
        Script().clear();
    }
    void TearDown() override {
        for (const auto& w : jux::test::ListWindows()) {
            // Children go with their parents, so top-level windows are enough. IsWindow skips
            // those that were already destroyed along with their owner.
            if (!w.parent && IsWindow(w.hwnd)) {
                DestroyWindow(w.hwnd);
            }
        }
        jux::test::RunUntilIdle();
        // Steps still queued mean that a modal loop ended earlier than the test expected.
        EXPECT_TRUE(Script().empty()) << "steps left over";
        Notes().clear();
        Script().clear();
    }
    // A derived fixture can override this to run on another screen; SetUp reads it for each test.
    virtual const char* Mode() { return "480x640@192"; }

    // A modeless dialog from the program's resources.
    HWND Modeless(int id, DLGPROC proc = RecordingDialogProc) {
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(id), m_owner, proc, 0);
        EXPECT_TRUE(dialog);
        ShowWindow(dialog, SW_SHOW);
        jux::test::RunUntilIdle();
        return dialog;
    }

    // Runs the messages with the dialog's keyboard handling, as a modeless
    // dialog's owner loop does.
    void Pump(HWND dialog) {
        // The limit keeps a window that goes on posting messages from holding the test forever.
        for (int round = 0; round < 50; ++round) {
            MSG msg;
            bool any = false;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                any = true;
                // Tab, arrows, Enter and Escape are consumed here; a message it handled must not
                // be dispatched a second time.
                if (!IsDialogMessageW(dialog, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            // RunUntilIdle is called once a round finds the queue empty, so keys already waiting
            // pass through IsDialogMessageW first. A result of 0 ends the pump.
            if (!any && jux::test::RunUntilIdle() == 0) {
                return;
            }
        }
    }

    HWND Control(const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h, int id) {
        // For a child window the menu argument carries the control identifier that comes back in
        // WM_COMMAND.
        HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_owner,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_TRUE(c);
        jux::test::RunUntilIdle();
        return c;
    }

    // Screen point of a point in the owner's client area.
    POINT At(int x, int y) {
        POINT p{x, y};
        ClientToScreen(m_owner, &p);
        return p;
    }
    uint32_t Pixel(int x, int y) {
        POINT p = At(x, y);
        // The mask drops the top byte and leaves 0xRRGGBB. RGB() orders its bytes the other way
        // round, so its values cannot be compared with these directly.
        return jux::test::ReadPixel(p.x, p.y) & 0xFFFFFF;
    }

    // Not destroyed through this member: TearDown finds it among the top-level windows.
    HWND m_owner = nullptr;
};
