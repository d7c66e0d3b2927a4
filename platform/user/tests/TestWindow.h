// A window class that records the messages its windows get.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "jux/TestScreen.h"
#include "windows.h"

// One message as it arrived. Parameters that are pointers, such as the WM_CREATE lParam, are
// stored as bare values and may be stale once the message has been handled.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// One log for the whole process, shared by all windows that use RecordingProc. The mutex guards
// the list, so messages may be added on one thread while another reads.
class MessageLog {
public:
    static MessageLog& Get() {
        static MessageLog log;
        return log;
    }
    void Add(const Seen& s) {
        std::lock_guard lock(m_lock);
        m_seen.push_back(s);
    }
    // Returns a copy, so callers can go through it without the lock while new messages arrive.
    std::vector<Seen> All() {
        std::lock_guard lock(m_lock);
        return m_seen;
    }
    // Keeps the order of arrival; a null hwnd matches any window.
    std::vector<Seen> Of(UINT msg, HWND hwnd = nullptr) {
        std::vector<Seen> out;
        for (const Seen& s : All()) {
            if (s.msg == msg && (!hwnd || s.hwnd == hwnd)) {
                out.push_back(s);
            }
        }
        return out;
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_seen.clear();
    }

private:
    std::mutex m_lock;
    std::vector<Seen> m_seen;
};

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before handling, so a message sent from within the handling comes after the one that
    // caused it.
    MessageLog::Get().Add(Seen{hwnd, msg, wParam, lParam});
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // A test passes -1 as the creation parameter to make CreateWindowExW fail and return null.
        if (cs->lpCreateParams == reinterpret_cast<void*>(-1)) {
            return -1;  // refuse creation
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline const WCHAR* RecordingClass() {
    // The static initializer runs once, on the first call, and selects the screen before
    // registering the class.
    static const WCHAR* name = [] {
        jux::test::UseHeadlessScreen();
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = u"Recording";
        RegisterClassW(&wc);
        return u"Recording";
    }();
    return name;
}

// Screen position of a point in a window's client area.
inline POINT ScreenOf(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

// Destroys every top-level window and clears the log after each test.
class WindowTest : public ::testing::Test {
protected:
    // A fixture that overrides this must call it first, as the screen is selected here.
    void SetUp() override {
        RecordingClass();
        MessageLog::Get().Clear();
    }
    void TearDown() override {
        for (const auto& w : jux::test::ListWindows()) {
            // Children go with their parents. IsWindow is asked again because destroying one
            // window can take others in the list along.
            if (!w.parent && IsWindow(w.hwnd)) {
                DestroyWindow(w.hwnd);
            }
        }
        // Lets leftover messages arrive before the log is cleared, so they do not show up in the
        // next test.
        jux::test::RunUntilIdle();
        MessageLog::Get().Clear();
    }
    HWND Top(const char16_t* text = u"Top", DWORD style = WS_VISIBLE) {
        return CreateWindowExW(0, RecordingClass(), text, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    }
    HWND Child(HWND parent, int x, int y, int w, int h, int id = 0, DWORD style = WS_VISIBLE) {
        return CreateWindowExW(0, RecordingClass(), u"", WS_CHILD | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
};
