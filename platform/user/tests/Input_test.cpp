/*
 * Drives the window system with simulated stylus, key and tray input and checks which window
 * receives which messages. Input is queued first and delivered when a test pumps messages, through
 * RunUntilIdle or a loop of its own, and the recording window procedure logs what arrives. Tests
 * clear the shared log where earlier messages would disturb the counts.
 */
#include <dlfcn.h>

#include "TestWindow.h"
#include "jux/TrayIcons.h"

using jux::test::RunUntilIdle;

namespace {

// Takes client coordinates of hwnd, converts them to screen coordinates for the tap, and delivers
// the resulting messages before returning.
void TapAt(HWND hwnd, int x, int y) {
    POINT p = ScreenOf(hwnd, x, y);
    jux::test::Tap(p.x, p.y);
    RunUntilIdle();
}

}  // namespace

using InputTest = WindowTest;

TEST_F(InputTest, TapsReachTheTopmostChildInClientCoordinates) {
    HWND top = Top();
    HWND left = Child(top, 0, 0, 100, 100);
    HWND right = Child(top, 100, 0, 100, 100, 0, WS_VISIBLE | WS_BORDER);
    MessageLog::Get().Clear();
    // The point is 50 pixels into the right child, which starts at 100. Its border takes one more,
    // giving x = 150 - 100 - 1 = 49 and y = 30 - 1 = 29.
    TapAt(top, 150, 30);
    auto down = MessageLog::Get().Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, right);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 49);  // inside the 1-pixel border
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 29);
    EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(MessageLog::Get().Of(WM_LBUTTONUP, right).size(), 1u);
    EXPECT_TRUE(MessageLog::Get().Of(WM_LBUTTONDOWN, left).empty());

    EnableWindow(left, FALSE);
    MessageLog::Get().Clear();
    TapAt(top, 10, 10);
    // Asked without a window, so a tap handed on to the parent would fail this as well.
    EXPECT_TRUE(MessageLog::Get().Of(WM_LBUTTONDOWN).empty());  // disabled windows get no taps
}

TEST_F(InputTest, TapAndHoldOpensTheContextMenuOfTheWindow) {
    HWND top = Top();
    HWND child = Child(top, 0, 0, 100, 100);
    POINT p = ScreenOf(child, 40, 40);
    jux::test::PressAndHold(p.x, p.y, 900);
    RunUntilIdle();
    auto menus = MessageLog::Get().Of(WM_CONTEXTMENU, child);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(menus[0].wParam), child);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), p.x);  // screen coordinates
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), p.y);
    EXPECT_EQ(MessageLog::Get().Of(WM_CONTEXTMENU, top).size(), 1u);  // passed up by the default procedure

    // A short tap, or a press that moves away, is no hold.
    MessageLog::Get().Clear();
    jux::test::Tap(p.x, p.y);
    // Held as long as the successful press above, so the move of 40 pixels is what prevents the
    // menu.
    jux::test::StylusDown(p.x + 10, p.y);
    jux::test::StylusMove(p.x + 50, p.y);
    jux::test::RunFor(900);
    jux::test::StylusUp(p.x + 50, p.y);
    RunUntilIdle();
    EXPECT_TRUE(MessageLog::Get().Of(WM_CONTEXTMENU).empty());
}

TEST_F(InputTest, DoubleTapNeedsTheClassStyleAndTheSamePlace) {
    // The style stays 0, so this class lacks CS_DBLCLKS.
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"NoDoubleClicks";
    RegisterClassW(&wc);
    HWND top = Top();
    HWND dbl = Child(top, 0, 0, 100, 100);
    HWND plain = CreateWindowExW(0, u"NoDoubleClicks", u"", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100, top, nullptr,
                                 nullptr, nullptr);
    MessageLog::Get().Clear();
    // The three taps arrive as down, double click, down, which explains one double click and two
    // downs. The one-pixel shift between them still counts as the same place.
    TapAt(top, 10, 10);
    TapAt(top, 11, 11);
    TapAt(top, 12, 12);  // a third tap starts over
    EXPECT_EQ(MessageLog::Get().Of(WM_LBUTTONDBLCLK, dbl).size(), 1u);
    EXPECT_EQ(MessageLog::Get().Of(WM_LBUTTONDOWN, dbl).size(), 2u);
    // Both taps hit one spot in the other window, so the missing class style alone turns the
    // second into a plain down.
    TapAt(top, 210, 10);
    TapAt(top, 210, 10);
    EXPECT_TRUE(MessageLog::Get().Of(WM_LBUTTONDBLCLK, plain).empty());
    EXPECT_EQ(MessageLog::Get().Of(WM_LBUTTONDOWN, plain).size(), 2u);
    UnregisterClassW(u"NoDoubleClicks", nullptr);
}

TEST_F(InputTest, CaptureGetsTheDragAndMovesMerge) {
    HWND top = Top();
    HWND a = Child(top, 0, 0, 100, 100);
    Child(top, 100, 0, 100, 100);
    SetCapture(a);
    POINT from = ScreenOf(top, 50, 50);
    jux::test::StylusDown(from.x, from.y);
    // Nothing is pumped between the moves, so they are all still unread and can merge.
    for (int i = 1; i <= 5; ++i) {
        jux::test::StylusMove(from.x + 30 * i, from.y);
    }
    jux::test::StylusUp(from.x + 150, from.y);
    RunUntilIdle();
    auto moves = MessageLog::Get().Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);  // unread moves merge into the latest
    EXPECT_EQ(moves[0].hwnd, a);
    // The last move is at 50 + 30 * 5 = 200, and the captured child starts at the left edge of its
    // parent, so its own coordinate is 200 as well, beyond its width of 100.
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 200);  // outside its client area, still its own
    EXPECT_EQ(MessageLog::Get().Of(WM_LBUTTONUP, a).size(), 1u);
    ReleaseCapture();
    EXPECT_EQ(MessageLog::Get().Of(WM_CAPTURECHANGED, a).size(), 1u);
}

TEST_F(InputTest, KeysGoToTheFocusAndTranslateIntoCharacters) {
    HWND top = Top();
    HWND edit = Child(top, 0, 0, 100, 20);
    SetFocus(edit);
    MessageLog::Get().Clear();
    jux::test::PressKey('A');
    jux::test::PressKey(VK_RETURN);
    jux::test::PressKey(VK_UP);
    jux::test::KeyDown(VK_LSHIFT);
    // GetAsyncKeyState follows the key at once, while GetKeyState changes only as the thread takes
    // key messages from its queue. The two therefore differ until the pump runs.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not yet: the thread has not read the key
    jux::test::PressKey('B');
    jux::test::KeyUp(VK_LSHIFT);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    jux::test::TypeText(u"\u0416z");
    RunUntilIdle();
    std::u16string chars;
    for (const Seen& s : MessageLog::Get().Of(WM_CHAR, edit)) {
        chars.push_back(static_cast<char16_t>(s.wParam));
    }
    // A without Shift gives a, Return gives a carriage return, Up gives no character, and B was
    // pressed under Shift. The last two come from TypeText.
    EXPECT_EQ(chars, u"a\rB\u0416z");
    // A, Return, Up, Shift and B make five; TypeText adds characters but no key-down messages.
    EXPECT_EQ(MessageLog::Get().Of(WM_KEYDOWN, edit).size(), 5u);
    auto ups = MessageLog::Get().Of(WM_KEYUP, edit);
    ASSERT_FALSE(ups.empty());
    // Bit 31 of lParam marks a key being released.
    EXPECT_TRUE(static_cast<uint32_t>(ups[0].lParam) & 0x80000000u);
}

TEST_F(InputTest, AcceleratorsTurnKeysIntoCommands) {
    HWND top = Top();
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'Q', 40000}, {FVIRTKEY | FCONTROL, 'A', 40002}};
    HACCEL accel = CreateAcceleratorTableW(table, 2);
    ASSERT_TRUE(accel);
    // A message that matches an accelerator skips TranslateMessage, so the key yields a command
    // and no character.
    auto pump = [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!TranslateAcceleratorW(msg.hwnd, accel, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    };
    jux::test::KeyDown(VK_CONTROL);
    jux::test::PressKey('Q');
    pump();
    jux::test::KeyUp(VK_CONTROL);
    jux::test::PressKey('A');  // without Ctrl: an ordinary key
    pump();
    auto commands = MessageLog::Get().Of(WM_COMMAND, top);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 40000);
    // A high word of 1 marks a command that came from an accelerator.
    EXPECT_EQ(HIWORD(commands[0].wParam), 1);
    // Only the A pressed without Ctrl produces a character.
    EXPECT_EQ(MessageLog::Get().Of(WM_CHAR, top).size(), 1u);
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
    EXPECT_FALSE(DestroyAcceleratorTable(accel));
}

namespace {
// Call log of both hooks in order: 1 stands for the outer hook and 2 for the inner one, each with
// the key code.
std::vector<std::pair<int, DWORD>> g_hooked;
HHOOK g_outer;
HHOOK g_inner;
// Returning 1 without CallNextHookEx stops the key here: neither the inner hook nor a window sees
// it.
LRESULT OuterHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* k = reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam);
    g_hooked.emplace_back(1, k->vkCode);
    if (k->vkCode == VK_TVOLUMEUP) {
        return 1;  // eaten
    }
    return CallNextHookEx(g_outer, code, wParam, lParam);
}
LRESULT InnerHook(int code, WPARAM wParam, LPARAM lParam) {
    g_hooked.emplace_back(2, reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam)->vkCode);
    return CallNextHookEx(g_inner, code, wParam, lParam);
}
}  // namespace

TEST_F(InputTest, KeyboardHookSeesKeysFirstAndCanEatThem) {
    HWND top = Top();
    // The hook installed last is called first, so the inner one has to be installed before the
    // outer one.
    g_inner = SetWindowsHookExW(WH_KEYBOARD_LL, InnerHook, nullptr, 0);
    g_outer = SetWindowsHookExW(WH_KEYBOARD_LL, OuterHook, nullptr, 0);
    ASSERT_TRUE(g_inner && g_outer);
    EXPECT_EQ(SetWindowsHookExW(3, InnerHook, nullptr, 0), nullptr);
    jux::test::KeyDown(VK_TVOLUMEUP);
    jux::test::KeyDown(VK_DOWN);
    RunUntilIdle();
    auto downs = MessageLog::Get().Of(WM_KEYDOWN, top);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_DOWN));
    // Volume up stops in the outer hook and leaves one entry; Down passes through both and leaves
    // two.
    std::vector<std::pair<int, DWORD>> expected{{1, VK_TVOLUMEUP}, {1, VK_DOWN}, {2, VK_DOWN}};
    EXPECT_EQ(g_hooked, expected);
    EXPECT_TRUE(UnhookWindowsHookEx(g_outer));
    EXPECT_TRUE(UnhookWindowsHookEx(g_inner));
    EXPECT_FALSE(UnhookWindowsHookEx(g_inner));
    jux::test::KeyUp(VK_TVOLUMEUP);
    jux::test::KeyUp(VK_DOWN);
    RunUntilIdle();
    // With the hooks removed both releases arrive, even for the key whose press was eaten.
    EXPECT_EQ(MessageLog::Get().Of(WM_KEYUP, top).size(), 2u);
}

TEST_F(InputTest, DialogKeysBecomeCommandsUnlessTheControlWantsThem) {
    HWND dialog = Top();
    HWND plain = Child(dialog, 0, 0, 50, 20, 10);
    static HWND greedy;
    greedy = Child(dialog, 0, 30, 50, 20, 11);
    // The unary plus turns the lambda into a plain function pointer, which the cast requires; this
    // works only while it captures nothing.
    SetWindowLongPtrW(greedy, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
        return m == WM_GETDLGCODE ? static_cast<LRESULT>(DLGC_WANTALLKEYS) : RecordingProc(h, m, w, l);
    }));
    auto pump = [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Every message must be taken by the dialog, key releases included.
            EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
        }
    };
    SetFocus(plain);
    jux::test::PressKey(VK_RETURN);
    jux::test::PressKey(VK_ESCAPE);
    jux::test::PressKey(VK_TAB);
    pump();
    auto commands = MessageLog::Get().Of(WM_COMMAND, dialog);
    // Return and Escape become IDOK and IDCANCEL. Tab is checked apart, as it asks for a focus
    // change instead of sending a command.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(LOWORD(commands[0].wParam), IDOK);
    EXPECT_EQ(LOWORD(commands[1].wParam), IDCANCEL);
    EXPECT_EQ(MessageLog::Get().Of(WM_NEXTDLGCTL, dialog).size(), 1u);
    EXPECT_TRUE(MessageLog::Get().Of(WM_KEYDOWN, plain).empty());

    MessageLog::Get().Clear();
    SetFocus(greedy);
    jux::test::PressKey(VK_RETURN);
    pump();
    EXPECT_TRUE(MessageLog::Get().Of(WM_COMMAND, dialog).empty());
    EXPECT_EQ(MessageLog::Get().Of(WM_KEYDOWN, greedy).size(), 1u);
    // The character shows that IsDialogMessageW also translates the keys it hands to the control.
    EXPECT_EQ(MessageLog::Get().Of(WM_CHAR, greedy).size(), 1u);
    // A message without a window belongs to no dialog, so it is left to the caller.
    MSG foreign{nullptr, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageW(dialog, &foreign));
}

TEST_F(InputTest, HookCallsCanBeFoundByTheirPlainNames) {
    using SetHook = HHOOK (*)(int, HOOKPROC, HINSTANCE, DWORD);
    using Unhook = BOOL (*)(HHOOK);
    // The lookup succeeds only if the functions are exported under unmangled names. The function
    // types above must match the real signatures, because the cast checks nothing.
    auto set = reinterpret_cast<SetHook>(dlsym(RTLD_DEFAULT, "SetWindowsHookExW"));
    auto unhook = reinterpret_cast<Unhook>(dlsym(RTLD_DEFAULT, "UnhookWindowsHookEx"));
    ASSERT_TRUE(set && unhook && dlsym(RTLD_DEFAULT, "CallNextHookEx"));
    HHOOK hook = set(WH_KEYBOARD_LL, [](int, WPARAM, LPARAM) -> LRESULT { return 1; }, nullptr, 0);
    ASSERT_TRUE(hook);
    HWND top = Top();
    jux::test::PressKey(VK_DOWN);
    RunUntilIdle();
    EXPECT_TRUE(MessageLog::Get().Of(WM_KEYDOWN, top).empty());
    // This hook swallows every key, so leaving it installed would starve later tests of key input.
    EXPECT_TRUE(unhook(hook));
}

TEST_F(InputTest, TappingATrayIconPostsItsCallback) {
    HWND top = Top();
    ASSERT_TRUE(jux::AddTrayIcon(jux::TrayIcon{top, 5, WM_USER + 100, nullptr, u"tip"}));
    // The same window and id are already in use, so the second add is refused despite its
    // different tip.
    EXPECT_FALSE(jux::AddTrayIcon(jux::TrayIcon{top, 5, WM_USER + 100, nullptr, u"again"}));
    // The icon sits left of the clock at the right end of the task bar.
    int bar = GetSystemMetrics(SM_CYSCREEN) - [] {
        // The work area is the screen without the task bar, so the difference in height is the
        // height of the bar.
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return static_cast<int>(work.bottom - work.top);
    }();
    int found = 0;
    // The exact position isn't known to the test, so it taps at half the bar's height from the
    // right edge leftwards, two pixels at a time, until the callback arrives.
    for (int x = GetSystemMetrics(SM_CXSCREEN) - 1; x >= 0 && !found; x -= 2) {
        MessageLog::Get().Clear();
        jux::test::Tap(x, bar / 2);
        RunUntilIdle();
        auto calls = MessageLog::Get().Of(WM_USER + 100, top);
        if (!calls.empty()) {
            found = x;
            ASSERT_EQ(calls.size(), 2u);
            // The callback carries the icon id in wParam and the mouse message in lParam.
            EXPECT_EQ(calls[0].wParam, 5u);
            EXPECT_EQ(calls[0].lParam, WM_LBUTTONDOWN);
            EXPECT_EQ(calls[1].lParam, WM_LBUTTONUP);
        }
        EXPECT_TRUE(MessageLog::Get().Of(WM_LBUTTONDOWN).empty());  // the bar is not a window's
    }
    // If no tap hit the icon, found is still 0 and this fails too.
    EXPECT_GT(found, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_TRUE(jux::RemoveTrayIcon(top, 5));
    EXPECT_FALSE(jux::RemoveTrayIcon(top, 5));
}
