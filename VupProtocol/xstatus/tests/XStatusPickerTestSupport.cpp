/*
 * Runs test scripts inside the modal picker's message loop and paints its images as flat coloured
 * squares. RunPicker posts a message to an invisible driver window and then opens the picker; the
 * picker's loop dispatches the message, and DriverProc finds the dialog and calls the script.
 * g_script and g_ran link the two for the length of one call, so runs cannot be nested.
 */
#include "XStatusPickerTestSupport.h"

#include "CXStatusPictureList.h"
#include "SoftKeyText.h"
#include "XStatusPicker.h"
#include "jux/TestScreen.h"

namespace XStatusTest {

FakeImageService::FakeImageService() : m_background(CreateSolidBrush(Background)) {}

FakeImageService::~FakeImageService() { DeleteObject(m_background); }

// The factor 53 shares no divisor with 180, so 180 successive indices differ in red. Index 537
// gives RGB(61, 109, 133).
COLORREF FakeImageService::ColorOf(unsigned index) {
    return RGB(40 + (index * 53) % 180, 40 + (index * 97) % 180, 40 + (index * 29) % 180);
}

int FakeImageService::DrawImage(unsigned index, HDC& dc, int left, int top, int right, int bottom, bool alphaBlend,
                                BYTE alpha) {
    EXPECT_TRUE(alphaBlend);
    EXPECT_EQ(alpha, 255);
    drawn.push_back(Drawn{index, RECT{left, top, right, bottom}});
    HBRUSH brush = CreateSolidBrush(ColorOf(index));
    // One pixel smaller on each side than the cell that was logged.
    RECT rect{left + 1, top + 1, right - 1, bottom - 1};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    return 1;
}

HBRUSH FakeImageService::GetBackgroundBrush(int index) {
    return index == 0 ? m_background : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

std::u16string Picker::Text(int id) const {
    WCHAR buffer[1024] = {};
    GetDlgItemTextW(dialog, id, buffer, 1024);
    return buffer;
}

bool Picker::Enabled(int id) const { return IsWindowEnabled(Item(id)) != 0; }

std::u16string Picker::SoftKey(int index) const {
    HWND bar = object->GetMenuBar();
    return bar ? SoftKeyText(bar, index) : u"<none>";
}

namespace {

constexpr UINT kRunScript = WM_APP + 1;
const std::function<void(Picker&)>* g_script = nullptr;
bool g_ran = false;

HWND OpenPicker() {
    for (const jux::test::WindowInfo& w : jux::test::ListWindows()) {
        if (!w.parent && w.visible && w.className == u"#32770") {
            return w.hwnd;
        }
    }
    return nullptr;
}

LRESULT DriverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunScript) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    Picker picker;
    picker.dialog = OpenPicker();
    if (!picker.dialog) {
        return 0;
    }
    // The modal base keeps its object in the dialog's user data.
    picker.object = reinterpret_cast<CXStatusDialog*>(GetWindowLongPtrW(picker.dialog, GWLP_USERDATA));
    picker.grid = picker.object->GetPictureList() ? static_cast<HWND>(*picker.object->GetPictureList()) : nullptr;
    // Lets the first paint finish, so the script finds its cells in the image log.
    jux::test::RunUntilIdle();
    // Set before the script runs, so a script that stops early still counts as run.
    g_ran = true;
    (*g_script)(picker);
    return 0;
}

HWND Driver() {
    static HWND driver = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DriverProc;
        wc.lpszClassName = u"XStatusTestDriver";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"XStatusTestDriver", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }();
    return driver;
}

}  // namespace

bool RunPicker(const void* key, const std::function<void(Picker&)>& script) {
    return RunPicker([key] { OnXStatusMenuItem(key); }, script);
}

bool RunPicker(const std::function<void()>& open, const std::function<void(Picker&)>& script) {
    g_script = &script;
    g_ran = false;
    // Posted before open(), which returns only after the dialog has closed; the picker's own loop
    // delivers it.
    PostMessageW(Driver(), kRunScript, 0, 0);
    open();
    // Left in the queue, the message would fire inside a later picker.
    if (!g_ran) {
        // No picker opened: drop the script's message.
        MSG msg;
        while (PeekMessageW(&msg, Driver(), kRunScript, kRunScript, PM_REMOVE)) {
        }
    }
    g_script = nullptr;
    return g_ran;
}

}  // namespace XStatusTest
