// Screen metrics and system parameters.
#include "../../display/src/CScreen.h"
#include "winuser.h"

namespace {
// Rounds to the nearest pixel, since 48 is half of 96. Size 13 stays 13 at 96 dpi and becomes 20
// at 144 dpi: (1872 + 48) / 96.
int Scaled(int size) { return (jux::display::CScreen::Get().Dpi() * size + 48) / 96; }
}  // namespace

int GetSystemMetrics(int index) {
    auto& screen = jux::display::CScreen::Get();
    SIZE s = screen.Size();
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
        case SM_CXFULLSCREEN: return s.cx;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN: return s.cy;
        // Only the height gives up room to the task bar; the full-screen width above is the whole
        // screen width.
        case SM_CYFULLSCREEN: return s.cy - screen.TaskBarHeight();
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        // Must stay in step with ScrollBarWidth() in UserState.cpp, which cuts the client area by
        // the same scaled 13. Changing one alone breaks layouts computed from this metric.
        case SM_CXHTHUMB: return Scaled(13);
        // Window titles are shown on the task bar, so its height stands in for the caption's.
        case SM_CYCAPTION: return screen.TaskBarHeight();
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return Scaled(1);
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return Scaled(32);
        case SM_CXSMICON:
        case SM_CYSMICON: return Scaled(16);
        case SM_CYMENU: return Scaled(26);
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return Scaled(8);
        case SM_CMONITORS: return 1;
        default: return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID data, UINT) {
    switch (action) {
        case SPI_GETWORKAREA:
            if (!data) {
                return FALSE;
            }
            *static_cast<RECT*>(data) = jux::display::CScreen::Get().WorkArea();
            return TRUE;
        case SPI_GETPLATFORMTYPE: {
            if (!data) {
                return FALSE;
            }
            static const WCHAR kType[] = u"PocketPC";
            // The count includes the terminating null, so the caller's buffer must hold nine
            // WCHARs; the size argument is not consulted.
            for (size_t i = 0; i < sizeof kType / sizeof kType[0]; ++i) {
                static_cast<WCHAR*>(data)[i] = kType[i];
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}
