// Edit fields typed into, selected and edited as a user does.
#include "ControlTest.h"

namespace {

// Fields made with Edit() carry control id 20, so CodesFrom(20) and Saw(20, ...) pick out their
// notifications.
class EditTest : public ControlTest {
protected:
    // The focus change is let through before the notes are cleared, so a test starts with no codes
    // from the setup. A second call in one test also wipes what the first field reported and takes
    // the focus from it.
    HWND Edit(DWORD style, int width = 300, int height = 60) {
        HWND e = Control(u"EDIT", u"", style | WS_BORDER, 10, 10, width, height, 20);
        SetFocus(e);
        jux::test::RunUntilIdle();
        Notes().clear();
        return e;
    }
    // Returns the selection with its lower end first, also when it was extended leftwards. Equal
    // ends mean there is no selection, only a caret at that index.
    static std::pair<int, int> Sel(HWND e) {
        DWORD a = 0;
        DWORD b = 0;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {static_cast<int>(a), static_cast<int>(b)};
    }
    // Shift stays down for the whole run, so every step extends one selection from the same
    // anchor. It must be released at the end, or later keys in the test would count as shifted.
    static void Shifted(UINT vk, int times) {
        jux::test::KeyDown(VK_SHIFT);
        for (int i = 0; i < times; ++i) {
            jux::test::PressKey(vk);
        }
        jux::test::KeyUp(VK_SHIFT);
        jux::test::RunUntilIdle();
    }
};

TEST_F(EditTest, TypingChangesTheTextAndTellsTheParent) {
    HWND e = Edit(ES_AUTOHSCROLL);
    jux::test::TypeText(u"hi you");
    jux::test::PressKey(VK_BACK);
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(e), u"hi yo");
    const std::vector<int> codes = CodesFrom(20);
    // Six typed characters and one Backspace make seven changes, each with its own EN_UPDATE and
    // EN_CHANGE.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 7);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_UPDATE), 7);
    EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    SendMessageW(e, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(Sel(e), std::make_pair(5, 5));
    // The caret's position leads back to its character.
    for (int at : {0, 2, 5}) {
        // Equal ends place the caret before character `at`; 5 is the end of "hi yo". GetCaretPos
        // answers in client coordinates, which EM_CHARFROMPOS takes, and the low word of the
        // result is the character index.
        SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(at), at);
        POINT caret{};
        ASSERT_TRUE(GetCaretPos(&caret));
        EXPECT_EQ(LOWORD(SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(caret.x, caret.y))), at);
    }
}

TEST_F(EditTest, InputRulesOfTheStyles) {
    // A limit of 0 means that no EM_LIMITTEXT is sent, so the field keeps its default. `maxText`
    // tells whether EN_MAXTEXT must be seen.
    struct Case {
        DWORD style;
        int limit;
        std::u16string typed;
        std::u16string expected;
        bool maxText;
    };
    // With limit 5 the sixth letter of "abcdefg" is refused and reported by EN_MAXTEXT. Characters
    // refused by ES_NUMBER or ES_READONLY are dropped without that code.
    const Case cases[] = {
        {ES_AUTOHSCROLL, 5, u"abcdefg", u"abcde", true},
        {ES_NUMBER, 0, u"1a2-3", u"123", false},
        {ES_UPPERCASE, 0, u"Jux", u"JUX", false},
        {ES_LOWERCASE, 0, u"Jux", u"jux", false},
        {ES_READONLY, 0, u"abc", u"", false},
    };
    for (const Case& c : cases) {
        // A new field for each case also clears the notes, so the EN_MAXTEXT of the first case
        // can't count for a later one.
        HWND e = Edit(c.style);
        if (c.limit) {
            SendMessageW(e, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
        }
        jux::test::TypeText(c.typed);
        jux::test::RunUntilIdle();
        EXPECT_EQ(TextOf(e), c.expected) << c.style;
        EXPECT_EQ(Saw(20, EN_MAXTEXT), c.maxText) << c.style;
        DestroyWindow(e);
    }
}

TEST_F(EditTest, ReadOnlyAtRunTimeStillTakesTheProgramsText) {
    HWND e = Edit(ES_AUTOHSCROLL);
    jux::test::TypeText(u"ab");
    jux::test::RunUntilIdle();
    EXPECT_TRUE(SendMessageW(e, EM_SETREADONLY, TRUE, 0));
    EXPECT_TRUE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY);
    // Neither letters nor Backspace may change the text while the field is read-only.
    jux::test::TypeText(u"cd");
    jux::test::PressKey(VK_BACK);
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(e), u"ab");
    // EM_REPLACESEL is the program's own edit and is not held back by the read-only state. The
    // caret still stands at 2, after "ab", so "!" goes to the end.
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
    EXPECT_EQ(TextOf(e), u"ab!");
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);
    jux::test::TypeText(u"?");
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(e), u"ab!?");
}

TEST_F(EditTest, PasswordsShowTheirCharacterAndStayOffTheClipboard) {
    HWND e = Edit(ES_PASSWORD | ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'*');
    jux::test::TypeText(u"secret");
    jux::test::RunUntilIdle();
    // The mask only affects what is drawn; the text read back is the real one.
    EXPECT_EQ(TextOf(e), u"secret");
    // Put something known on the clipboard; copying the password leaves it.
    HWND other = Edit(ES_AUTOHSCROLL);
    SetWindowTextW(other, u"plain");
    SendMessageW(other, EM_SETSEL, 0, -1);
    SendMessageW(other, WM_COPY, 0, 0);
    SendMessageW(e, EM_SETSEL, 0, -1);
    SendMessageW(e, WM_COPY, 0, 0);
    // A refused cut must not delete either, so the whole password is still there afterwards.
    SendMessageW(e, WM_CUT, 0, 0);
    EXPECT_EQ(TextOf(e), u"secret");
    // The field is emptied first, so "plain" can only come back from the clipboard.
    SetWindowTextW(other, u"");
    SendMessageW(other, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(other), u"plain");
    SendMessageW(e, EM_SETPASSWORDCHAR, u'#', 0);
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'#');
    // A password character of 0 turns masking off and takes ES_PASSWORD out of the window style.
    SendMessageW(e, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongW(e, GWL_STYLE) & ES_PASSWORD);
}

TEST_F(EditTest, SelectByKeysCutPasteAndUndo) {
    HWND e = Edit(ES_AUTOHSCROLL);
    jux::test::TypeText(u"hello world");
    // Home puts the caret at 0, so five shifted steps to the right select exactly "hello".
    jux::test::PressKey(VK_HOME);
    jux::test::RunUntilIdle();
    Shifted(VK_RIGHT, 5);
    EXPECT_EQ(Sel(e), std::make_pair(0, 5));
    SendMessageW(e, WM_CUT, 0, 0);
    EXPECT_EQ(TextOf(e), u" world");
    // The caret must be at the end before pasting; after the cut it stood at 0, and "hello" would
    // have gone back in front.
    jux::test::PressKey(VK_END);
    jux::test::RunUntilIdle();
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(e), u" worldhello");
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
    // Only the paste is undone, not the cut before it. The caret ends up at 6, the end of "
    // world", so two shifted steps left select 4 to 6.
    EXPECT_TRUE(SendMessageW(e, EM_UNDO, 0, 0));
    EXPECT_EQ(TextOf(e), u" world");
    Shifted(VK_LEFT, 2);
    EXPECT_EQ(Sel(e), std::make_pair(4, 6));
    jux::test::PressKey(VK_DELETE);
    jux::test::RunUntilIdle();
    EXPECT_EQ(TextOf(e), u" wor");
    // In " wor" the range 1 to 3 covers "wo", which leaves " r".
    SendMessageW(e, EM_SETSEL, 1, 3);
    SendMessageW(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(TextOf(e), u" r");
    SendMessageW(e, EM_SETSEL, 0, -1);
    EXPECT_EQ(Sel(e), std::make_pair(0, 2));
    SendMessageW(e, EM_SETSEL, -1, 0);  // no selection, caret stays
    EXPECT_EQ(Sel(e).first, Sel(e).second);
}

TEST_F(EditTest, OneLineFieldKeepsTheFirstLineOfPastedText) {
    HWND e = Edit(ES_AUTOHSCROLL);
    SetWindowTextW(e, u"first\r\nsecond");
    EXPECT_EQ(TextOf(e), u"first");
    // A lone line feed ends the pasted text just as CR LF does, so only "x" goes in. It lands in
    // front because setting the text left the caret at 0.
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"x\ny"));
    EXPECT_EQ(TextOf(e), u"xfirst");
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, MultiLineLinesAndPositions) {
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 300, 200);
    SetWindowTextW(e, u"a\r\nbb\r\nccc");
    ASSERT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 3);
    struct Line {
        int index;
        int length;
        std::u16string text;
    };
    const Line lines[] = {{0, 1, u"a"}, {3, 2, u"bb"}, {7, 3, u"ccc"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, i, 0), lines[i].index);
        // EM_LINELENGTH takes a character index, not a line number, so the start of the line is
        // passed.
        EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, lines[i].index, 0), lines[i].length);
        EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, lines[i].index, 0), i);
        // EM_GETLINE reads the buffer's size from its first element and adds no terminator, so the
        // text is built from the returned length.
        WCHAR buffer[16] = {16};
        const auto n = SendMessageW(e, EM_GETLINE, i, reinterpret_cast<LPARAM>(buffer));
        EXPECT_EQ(std::u16string(buffer, static_cast<size_t>(n)), lines[i].text);
    }
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 3, 0), -1);
    const LRESULT pos = SendMessageW(e, EM_POSFROMCHAR, 8, 0);
    const LRESULT hit = SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(pos) + 1, HIWORD(pos) + 2));
    EXPECT_EQ(LOWORD(hit), 8);
    EXPECT_EQ(HIWORD(hit), 2);

    // Typing Return makes a line break; up and down keep the column.
    SendMessageW(e, EM_SETSEL, 3, 3);
    jux::test::PressKey(VK_DOWN);
    jux::test::RunUntilIdle();
    // An index of -1 asks for the line that holds the caret.
    EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 2);
    // The caret is at the start of "ccc", so Return puts an empty line before it.
    jux::test::PressKey(VK_RETURN);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(TextOf(e), u"a\r\nbb\r\n\r\nccc");
}

TEST_F(EditTest, LongTextWrapsAtWordsAndScrollsToTheCaret) {
    // Without ES_AUTOHSCROLL a multi-line field wraps at its width, and the 200 characters set
    // below need several lines.
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 200, 90);
    std::u16string text;
    for (int i = 0; i < 40; ++i) {
        text += u"word ";
    }
    SetWindowTextW(e, text.c_str());
    const int count = static_cast<int>(SendMessageW(e, EM_GETLINECOUNT, 0, 0));
    ASSERT_GT(count, 3);
    std::u16string joined;
    for (int i = 0; i < count; ++i) {
        const int start = static_cast<int>(SendMessageW(e, EM_LINEINDEX, i, 0));
        const int length = static_cast<int>(SendMessageW(e, EM_LINELENGTH, start, 0));
        // A wrapped line adds no characters to the text, so the lines laid end to end must give
        // back the whole text, trailing spaces included.
        joined += text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
        if (i + 1 < count) {
            EXPECT_EQ(text[static_cast<size_t>(start + length) - 1], u' ') << "line " << i << " breaks inside a word";
        }
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Moving the caret does not scroll by itself; EM_SCROLLCARET brings it into view.
    SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(text.size()), static_cast<LPARAM>(text.size()));
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    EXPECT_GT(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
    // The scroll bar counts in lines, from 0 to count - 1.
    EXPECT_EQ(si.nMax, count - 1);

    // The wheel scrolls three lines a notch, up towards the start.
    const int last = static_cast<int>(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    ASSERT_GE(last, 3);
    RECT r{};
    GetWindowRect(e, &r);
    jux::test::Wheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), last - 3);
    // Five notches down ask for 15 lines from last - 3, but the field stops at `last`, its lowest
    // position.
    jux::test::Wheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, -5);
    jux::test::RunUntilIdle();
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), last);
}

TEST_F(EditTest, StylusPlacesTheCaretAndDragSelects) {
    HWND e = Edit(ES_AUTOHSCROLL);
    SetWindowTextW(e, u"abcdef");
    const LRESULT c2 = SendMessageW(e, EM_POSFROMCHAR, 2, 0);
    const LRESULT c5 = SendMessageW(e, EM_POSFROMCHAR, 5, 0);
    // The position comes packed as two 16-bit words, and the SHORT cast keeps a negative
    // coordinate negative. Five pixels down moves from the top edge of the text into the line.
    POINT a{static_cast<SHORT>(LOWORD(c2)), static_cast<SHORT>(HIWORD(c2)) + 5};
    POINT b{static_cast<SHORT>(LOWORD(c5)), static_cast<SHORT>(HIWORD(c5)) + 5};
    ClientToScreen(e, &a);
    ClientToScreen(e, &b);
    jux::test::Tap(a.x, a.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Sel(e), std::make_pair(2, 2));
    jux::test::RunFor(static_cast<int>(GetDoubleClickTime()) + 50);  // not a double tap
    jux::test::StylusDown(a.x, a.y);
    jux::test::StylusMove(b.x, b.y);
    jux::test::StylusUp(b.x, b.y);
    jux::test::RunUntilIdle();
    EXPECT_EQ(Sel(e), std::make_pair(2, 5));
    // Without this pause the tap below could pair with the drag's press.
    jux::test::RunFor(static_cast<int>(GetDoubleClickTime()) + 50);
    jux::test::Tap(a.x, a.y);
    jux::test::Tap(a.x, a.y);  // a double tap selects the word
    jux::test::RunUntilIdle();
    EXPECT_EQ(Sel(e), std::make_pair(0, 6));
}

TEST_F(EditTest, FocusNotifications) {
    HWND a = Edit(ES_AUTOHSCROLL);
    // Made with Control() instead of Edit(), so it neither takes the focus nor clears the notes,
    // and its id 21 keeps its codes apart.
    HWND b = Control(u"EDIT", u"", WS_BORDER, 10, 100, 200, 40, 21);
    SetFocus(b);
    jux::test::RunUntilIdle();
    // Whole lists are compared, so one focus change must send exactly one code from each field and
    // nothing else.
    EXPECT_EQ(CodesFrom(20), std::vector<int>{EN_KILLFOCUS});
    EXPECT_EQ(CodesFrom(21), std::vector<int>{EN_SETFOCUS});
    POINT caret{};
    EXPECT_TRUE(GetCaretPos(&caret));
    (void)a;
}

}  // namespace
