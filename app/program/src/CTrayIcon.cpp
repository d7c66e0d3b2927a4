/*
 * Draws the summary status of account 0 as an icon and hands it to the shell, or to
 * jux/TrayIcons.h when shellapi.h is absent. An update first checks the setting, then fetches the
 * status and draws with the lock free, and takes the lock just for the shell call and the shown
 * flag. Switching the setting stores it and then runs the same update or removal. Until SetOwner
 * has given a window, updates add no icon.
 */
#include "CTrayIcon.h"

#include <cstdint>

#include "CAppearanceManager.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CProgram.h"
#include "HIDPI.h"
#include "ProgramIds.h"
#include "ServiceGuids.h"

#if __has_include(<shellapi.h>)
#include <shellapi.h>
#define JUX_TRAY_THROUGH_SHELL 1
#else
#include "jux/TrayIcons.h"
#endif

namespace {

const CJuxString kShowTrayIcon(u"Show tray icon");

CSettingsManager* Settings()
{
    // Null while there is no program instance; both callers check for it.
    CProgram* program = CProgram::Instance();
    return program ? static_cast<CSettingsManager*>(program->Services().GetClient(SettingsServiceGuid)) : nullptr;
}

// NIM_ADD, NIM_MODIFY or NIM_DELETE of the program's one icon.
bool ShellCall(int action, HWND owner, HICON icon)
{
#ifdef JUX_TRAY_THROUGH_SHELL
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = CTrayIcon::kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = WM_TRAY_NOTIFY;
    data.hIcon = icon;
    // Indexed by action, so callers must pass 0, 1 or 2 in this order.
    static const DWORD kMessages[] = {NIM_ADD, NIM_MODIFY, NIM_DELETE};
    return Shell_NotifyIconW(kMessages[action], &data) != FALSE;
#else
    jux::TrayIcon tray{owner, CTrayIcon::kIconId, WM_TRAY_NOTIFY, icon, {}};
    switch (action) {
    case 0:
        return jux::AddTrayIcon(tray);
    case 1:
        return jux::ModifyTrayIcon(tray);
    default:
        return jux::RemoveTrayIcon(owner, CTrayIcon::kIconId);
    }
#endif
}

}  // namespace

bool CTrayIcon::IsShown()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_shown;
}

bool CTrayIcon::IsTrayIconEnabled()
{
    CSettingsManager* settings = Settings();
    // The icon counts as on when the settings manager is missing or the setting cannot be read.
    char value = 1;
    if (!settings || !settings->ReadByte(GuiGuid, kShowTrayIcon, &value))
        return true;
    return value != 0;
}

void CTrayIcon::SetTrayIconEnabled(bool on)
{
    // The setting is stored before the icon changes, because UpdateTrayIcon reads it back and
    // returns early while it is off.
    if (CSettingsManager* settings = Settings()) {
        char value = on ? 1 : 0;
        settings->WriteByte(GuiGuid, kShowTrayIcon, &value);
    }
    // IsShown releases the lock before returning. It must not be held here, since UpdateTrayIcon
    // and DeleteTrayIcon lock the same non-recursive mutex.
    bool shown = IsShown();
    if (on && !shown)
        UpdateTrayIcon();
    else if (!on && shown)
        DeleteTrayIcon();
}

void CTrayIcon::UpdateTrayIcon()
{
    if (!IsTrayIconEnabled())
        return;
    AccountStatusInfo info;
    if (CProtocolsManager* protocols = CProtocolsManager::Instance()) {
        int status = 0;
        protocols->GetStatus(0, &status);
        protocols->GetStatusInfo(0, status, &info);
    }
    HICON icon = DrawTrayIcon(info);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The flag chooses between add (0) and modify (1). A failed add leaves it false, so the
        // next update tries to add again.
        if (m_owner && ShellCall(m_shown ? 1 : 0, m_owner, icon))
            m_shown = true;
    }
    // The icon belongs to this method, so it is destroyed even when there was no owner or the
    // shell call failed.
    if (icon)
        DestroyIcon(icon);
}

void CTrayIcon::DeleteTrayIcon()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_shown)
        return;
    ShellCall(2, m_owner, nullptr);
    m_shown = false;
}

void CTrayIcon::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kIconId && lParam == WM_LBUTTONDOWN && m_owner)
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(m_owner) | 1));
}

HICON CTrayIcon::DrawTrayIcon(const AccountStatusInfo& info)
{
    // Integer division rounds down: 96 dpi gives 99 * 16 / 96 = 16 pixels, 192 dpi gives 195 * 16
    // / 96 = 32.
    int s = (g_HIDPI_LogPixelsX + 3) * 16 / 96;
    HDC screen = GetDC(nullptr);
    HDC colorDc = CreateCompatibleDC(screen);
    HDC maskDc = CreateCompatibleDC(screen);
    // The colour bitmap is a 32-bit DIB so that its alpha can follow the
    // mask: black (transparent) pixels get alpha 0, the others 255.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = s;
    // A negative height makes the bitmap top-down, with row 0 at the top.
    format.bmiHeader.biHeight = -s;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mask = CreateCompatibleBitmap(screen, s, s);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldColor = SelectObject(colorDc, color);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    RECT all{0, 0, s, s};
    // Black colour under a white mask is a fully transparent icon, which is what remains when
    // there is no picture to draw.
    FillRect(colorDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(maskDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    bool drawn = appearance && info.images.Count() > 0 && info.images[0] != -1;
    if (drawn) {
        // All pictures go to the same place, so later ones cover earlier ones.
        for (int i = 0; i < info.images.Count(); ++i)
            appearance->DrawImage(static_cast<unsigned>(info.images[i]), colorDc, 0, 0, s, s, true, 255);
        for (int y = 0; y < s; ++y) {
            for (int x = 0; x < s; ++x) {
                if ((GetPixel(colorDc, x, y) & 0xFFFFFF) != 0)
                    SetPixel(maskDc, x, y, RGB(0, 0, 0));
            }
        }
    }
    // bits stays null when the bitmap could not be created. As an example, 0x00FF0000 becomes
    // 0xFFFF0000, while a black pixel becomes 0.
    if (bits) {
        auto* pixels = static_cast<uint32_t*>(bits);
        for (int i = 0; i < s * s; ++i)
            pixels[i] = (pixels[i] & 0xFFFFFF) ? (pixels[i] | 0xFF000000u) : 0;
    }
    // GDI does not delete a bitmap that is still selected into a device context, so both are taken
    // out first.
    SelectObject(colorDc, oldColor);
    SelectObject(maskDc, oldMask);
    ICONINFO iconInfo{};
    iconInfo.fIcon = TRUE;
    iconInfo.hbmColor = color;
    iconInfo.hbmMask = mask;
    HICON icon = CreateIconIndirect(&iconInfo);
    // CreateIconIndirect copies the two bitmaps, so these originals are still ours to delete.
    DeleteObject(color);
    DeleteObject(mask);
    DeleteDC(colorDc);
    DeleteDC(maskDc);
    return icon;
}
