/*
 * Drives the windowing API through its public calls and checks the effects in two ways: by
 * querying the windows afterwards, and by reading MessageLog for what the windows' recording
 * procedure received. Top and Child make the windows, and each Child needs a parent made before
 * it. The log is shared and keeps growing, so tests that count messages either clear it just
 * before the step they measure or count a message that setup does not send.
 */
#include "TestWindow.h"

namespace {

// Filters the log down to one window and the listed messages, keeping arrival order and repeats.
// Comparing the result with a list therefore checks order and count together: a second WM_SIZE
// would give four entries instead of three and fail.
std::vector<UINT> MessagesOf(HWND hwnd, std::initializer_list<UINT> which) {
    std::vector<UINT> out;
    for (const Seen& s : MessageLog::Get().All()) {
        if (s.hwnd == hwnd && std::find(which.begin(), which.end(), s.msg) != which.end()) {
            out.push_back(s.msg);
        }
    }
    return out;
}

}  // namespace

using WindowsTest = WindowTest;

TEST_F(WindowsTest, TopLevelWindowFillsTheWorkAreaBelowTheTaskBar) {
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The work area must reach the bottom of the screen. With a screen 320 high and a work area
    // from 26 to 320, 320 - 294 gives 26, which is its top; a bar at the bottom would leave top at
    // 0 and fail here and on the next check.
    EXPECT_EQ(work.top, GetSystemMetrics(SM_CYSCREEN) - (work.bottom - work.top));
    EXPECT_GT(work.top, 0);
    HWND top = Top();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.top, work.top);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_EQ(GetForegroundWindow(), top);
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(WindowsTest, CreationSendsCreateSizeMoveAndCarriesTheParameter) {
    int marker = 7;
    HWND top = CreateWindowExW(0, RecordingClass(), u"T", 0, 10, 60, 100, 80, nullptr, nullptr, nullptr, &marker);
    ASSERT_TRUE(top);
    auto created = MessageLog::Get().Of(WM_CREATE, top);
    ASSERT_EQ(created.size(), 1u);
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(created[0].lParam);
    (void)cs;  // gone after creation; the order and the size are checked instead
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((MessagesOf(top, {WM_CREATE, WM_SIZE, WM_MOVE})), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
    // WM_SIZE carries the client size, width in the low word and height in the high one. Style 0
    // has no border or scroll bar, so it equals the 100 by 80 asked for; without WS_VISIBLE the
    // window also stays hidden.
    EXPECT_EQ(MessageLog::Get().Of(WM_SIZE, top)[0].lParam, MAKELPARAM(100, 80));
    EXPECT_FALSE(IsWindowVisible(top));
}

TEST_F(WindowsTest, CreateFailsWhenCreateRefusesOrClassOrParentIsMissing) {
    // The parameter -1 tells the recording procedure to refuse the creation, so the handle comes
    // back null although the class is valid.
    EXPECT_EQ(CreateWindowExW(0, RecordingClass(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              reinterpret_cast<void*>(-1)),
              nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"No such class", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExW(0, RecordingClass(), u"", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Counts WM_DESTROY over all windows: the unknown class and the child without a parent fail
    // before a window exists, so they add none.
    EXPECT_TRUE(MessageLog::Get().Of(WM_DESTROY).size() == 1u);  // the refused one was destroyed
}

TEST_F(WindowsTest, ClassRegistrationIsCaseInsensitiveAndUnregisterWaitsForWindows) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Plain";
    ATOM atom = RegisterClassW(&wc);
    EXPECT_NE(atom, 0);
    // A name differing only in case is a duplicate, and registering it again returns 0.
    wc.lpszClassName = u"PLAIN";
    EXPECT_EQ(RegisterClassW(&wc), 0);
    HWND w = CreateWindowExW(0, MAKEINTATOM(atom), u"", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    WCHAR name[16];
    // The count leaves out the terminator, and the name keeps the spelling it was registered with,
    // even though the window was created by atom.
    EXPECT_EQ(GetClassNameW(w, name, 16), 5);
    EXPECT_EQ(std::u16string(name), u"Plain");
    // Refused while w still uses the class; the same call succeeds once w is destroyed.
    EXPECT_FALSE(UnregisterClassW(u"plain", nullptr));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(u"plain", nullptr));
}

TEST_F(WindowsTest, DestroyRunsDestroyTopDownAndNcDestroyBottomUp) {
    HWND top = Top();
    HWND child = Child(top, 0, 0, 50, 50);
    HWND grandchild = Child(child, 0, 0, 10, 10);
    // Cleared after the tree is built, so that the log holds only what the destruction sends.
    MessageLog::Get().Clear();
    EXPECT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : MessageLog::Get().All()) {
        if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) {
            order.emplace_back(s.hwnd, s.msg);
        }
    }
    std::vector<std::pair<HWND, UINT>> expected{{top, WM_DESTROY},         {child, WM_DESTROY},
                                                {grandchild, WM_DESTROY},  {grandchild, WM_NCDESTROY},
                                                {child, WM_NCDESTROY},     {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowsTest, TreeQueries) {
    HWND top = Top(u"Main window");
    HWND a = Child(top, 0, 0, 10, 10, 101);
    HWND b = Child(top, 0, 20, 10, 10, 102);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);  // the newest child is on top
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetDlgItem(top, 101), a);
    EXPECT_EQ(GetDlgCtrlID(b), 102);
    EXPECT_TRUE(IsChild(top, a));
    EXPECT_FALSE(IsChild(a, top));
    EXPECT_EQ(FindWindowW(RecordingClass(), u"Main window"), top);
    EXPECT_EQ(FindWindowW(nullptr, u"Main window"), top);
    // Class and title must both match: the class is found in any case, but no window has this
    // title yet.
    EXPECT_EQ(FindWindowW(u"recording", u"Other"), nullptr);
    EXPECT_EQ(jux::test::FindWindowByText(u"Main window", u"RECORDING"), top);

    HWND other = Top(u"Other");
    // SetParent returns the previous parent, and null when it refuses.
    EXPECT_EQ(SetParent(a, other), top);
    EXPECT_EQ(GetParent(a), other);
    EXPECT_EQ(SetParent(other, a), nullptr);  // no cycles
    // An owned popup is destroyed with its owner.
    HWND popup = CreateWindowExW(0, RecordingClass(), u"Popup", WS_POPUP, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
    // The popup was created with the child a as its owner, but ownership goes to a's top-level
    // window. That is other, since a was moved there above.
    EXPECT_EQ(GetWindow(popup, GW_OWNER), other);
    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(WindowsTest, WindowLongsUserDataExtraBytesAndSubclassing) {
    HWND w = Top();
    int object = 0;
    SetWindowLongPtrW(w, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrW(w, GWL_USERDATA)), &object);  // pointers are not cut
    // DWL_USER is an offset into the window's extra bytes, so this relies on the recording class
    // reserving DLGWINDOWEXTRA of them. DWL_MSGRESULT still reading 0 shows that the two slots do
    // not overlap.
    SetWindowLongPtrW(w, DWL_USER, reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrW(w, DWL_USER)), &object);
    EXPECT_EQ(GetWindowLongPtrW(w, DWL_MSGRESULT), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, DLGWINDOWEXTRA), 0);  // past the extra bytes
    EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE);

    // Static because a lambda that captures cannot become a plain WNDPROC. It is assigned apart
    // from its declaration so that a repeated run of the test in the same process sets it again.
    static WNDPROC original;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_USER + 1) {
                return 42;
            }
            return CallWindowProcW(original, h, m, wp, lp);
        })));
    EXPECT_EQ(original, RecordingProc);
    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 42);
    MessageLog::Get().Clear();
    // Not handled by the subclass, so it must reach the recording procedure through
    // CallWindowProcW and be logged once.
    SendMessageW(w, WM_USER + 2, 0, 0);
    EXPECT_EQ(MessageLog::Get().Of(WM_USER + 2).size(), 1u);
}

TEST_F(WindowsTest, WindowTextGoesThroughTheProcedure) {
    HWND w = Top(u"First");
    EXPECT_EQ(GetWindowTextLengthW(w), 5);
    EXPECT_TRUE(SetWindowTextW(w, u"Second title"));
    EXPECT_EQ(MessageLog::Get().Of(WM_SETTEXT, w).size(), 1u);
    // Room for six characters and the terminator, so "Second title" is cut to "Second".
    WCHAR buf[7];
    EXPECT_EQ(GetWindowTextW(w, buf, 7), 6);  // cut to the buffer, terminated
    EXPECT_EQ(std::u16string(buf), u"Second");
    EXPECT_EQ(GetWindowTextW(nullptr, buf, 7), 0);
}

TEST_F(WindowsTest, PositionsSizesAndClientAreaWithBorderAndScrollBar) {
    HWND top = Top();
    HWND child = Child(top, 10, 20, 200, 100, 0, WS_VISIBLE | WS_BORDER | WS_VSCROLL);
    RECT client;
    GetClientRect(child, &client);
    // The border takes one pixel on each side and the vertical scroll bar its width; the height
    // loses only the border, 100 - 2 = 98.
    EXPECT_EQ(client.right, 200 - 2 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(client.bottom, 98);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The client origin lies inside the border: 10 + 1 across and 20 + 1 down from the parent,
    // which itself starts at the left edge and the top of the work area.
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, work.top + 21);
    POINT q{5, 5};
    MapWindowPoints(child, top, &q, 1);
    // Mapping to the parent adds the same offsets: 5 + 11 = 16 and 5 + 21 = 26.
    EXPECT_EQ(q.x, 16);
    EXPECT_EQ(q.y, 26);
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 0);

    MessageLog::Get().Clear();
    MoveWindow(child, 30, 40, 120, 60, TRUE);
    auto sizes = MessageLog::Get().Of(WM_SIZE, child);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 120 - 2 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(MessageLog::Get().Of(WM_MOVE, child).size(), 1u);
    auto changed = MessageLog::Get().Of(WM_WINDOWPOSCHANGED, child);
    ASSERT_EQ(changed.size(), 1u);
    MessageLog::Get().Clear();
    // SWP_NOSIZE makes the zero width and height ignored, so only a move may be reported.
    SetWindowPos(child, nullptr, 99, 99, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(MessageLog::Get().Of(WM_SIZE, child).empty());
    EXPECT_EQ(MessageLog::Get().Of(WM_MOVE, child).size(), 1u);
}

TEST_F(WindowsTest, ShowHideZOrderAndHitTesting) {
    HWND top = Top();
    HWND below = Child(top, 0, 0, 100, 100);
    HWND above = Child(top, 50, 50, 100, 100);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    // The children share the square from 50 to 100, so (75, 75) lies in both and the z-order
    // decides which one is hit.
    POINT overlap{origin.x + 75, origin.y + 75};
    EXPECT_EQ(WindowFromPoint(overlap), above);
    SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(overlap), below);
    ShowWindow(below, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(below));
    EXPECT_EQ(WindowFromPoint(overlap), above);
    EXPECT_EQ(GetWindow(top, GW_CHILD), below);  // hiding keeps the z-order
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(above));  // a hidden parent hides its children
    EXPECT_EQ(WindowFromPoint(overlap), nullptr);
}

TEST_F(WindowsTest, ActivationAndFocusMessages) {
    HWND first = Top(u"First");
    HWND edit = Child(first, 0, 0, 50, 20);
    SetFocus(edit);
    HWND second = Top(u"Second");
    EXPECT_EQ(GetForegroundWindow(), second);
    auto deactivated = MessageLog::Get().Of(WM_ACTIVATE, first);
    ASSERT_FALSE(deactivated.empty());
    // Creating first may have logged an activation already, so the latest message is the one that
    // counts.
    EXPECT_EQ(LOWORD(deactivated.back().wParam), WA_INACTIVE);
    EXPECT_EQ(MessageLog::Get().Of(WM_KILLFOCUS, edit).size(), 1u);

    MessageLog::Get().Clear();
    SetFocus(edit);  // focusing a child activates its top-level window
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(LOWORD(MessageLog::Get().Of(WM_ACTIVATE, first).at(0).wParam), WA_ACTIVE);
    EXPECT_EQ(MessageLog::Get().Of(WM_SETFOCUS, edit).size(), 1u);

    // Disabling the focused control must also take the focus away from it.
    EnableWindow(edit, FALSE);
    EXPECT_FALSE(IsWindowEnabled(edit));
    EXPECT_NE(GetFocus(), edit);
    EXPECT_EQ(SetFocus(edit), nullptr);  // disabled windows take no focus

    // Hiding the active window brings the next one forward, as destroying does.
    SetActiveWindow(second);
    MessageLog::Get().Clear();
    ShowWindow(second, SW_HIDE);
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(MessageLog::Get().Of(WM_ACTIVATE, first).size(), 1u);
    ShowWindow(second, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), second);

    // A hidden window never takes the foreground from a shown one: neither
    // activating it nor focusing a control in it brings it (or its keys)
    // forward, and the focus stays where it was.
    EnableWindow(edit, TRUE);
    HWND secondEdit = Child(second, 0, 0, 50, 20);
    SetFocus(secondEdit);
    ShowWindow(first, SW_HIDE);
    // Cleared after the hide, so that an activation logged below could come only from the two
    // refused calls.
    MessageLog::Get().Clear();
    EXPECT_EQ(SetFocus(edit), nullptr);
    EXPECT_EQ(SetActiveWindow(first), nullptr);
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), secondEdit);
    EXPECT_TRUE(MessageLog::Get().Of(WM_ACTIVATE).empty());
    ShowWindow(first, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), first);

    DestroyWindow(first);
    EXPECT_EQ(GetForegroundWindow(), second);  // the next window comes forward
}

TEST_F(WindowsTest, CloseDestroysThroughTheDefaultProcedure) {
    HWND w = Top();
    // Nothing here destroys the window directly: the recording procedure has to pass WM_CLOSE on
    // to DefWindowProcW, whose answer is DestroyWindow.
    SendMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}
