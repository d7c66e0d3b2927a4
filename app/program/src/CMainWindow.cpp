/*
 * Runs the main window: its messages, layout, soft-key menus and commands. MainWndProc routes
 * messages to the CMainWindow held by CProgram, and OnMessage hands them to the handlers.
 * BuildMainMenu fills two descriptions and builds them into real menus whose entries point back
 * into them; a chosen command is later looked up through those entries to find its callback.
 * Rebuilds are asked for by a posted WM_REBUILD_MAIN_MENU, which waits while a menu is open.
 * WM_CLOSE must first end the modal loops, then tear the program down, and only then destroy the
 * window.
 */
#include "CMainWindow.h"

#include <commctrl.h>

#include "CContactListCtrl.h"
#include "CMenuBuilder.h"
#include "ClPopupMenus.h"
#include "CPreferencesSheet.h"
#include "CProgram.h"
#include "CProtocolsManager.h"
#include "CSettingsManager.h"
#include "DetailsDialogs.h"
#include "MainMenu.h"
#include "ProgramIds.h"
#include "ProgramText.h"
#include "SearchDialog.h"
#include "ServiceGuids.h"
#include "SoftKeys.h"
#include "jux/ModalLoops.h"

#ifdef JUX_HAVE_SHELL
#include <aygshell.h>
#endif

class CAboutDialog;
void ShowAboutDialog(HWND parent);

namespace {

// Setting names stored under GuiGuid. OnCommand passes the first two to ToggleOption as literals,
// so both spellings must stay the same.
const CJuxString kOnlineOnly(u"CL online only");
const CJuxString kMode(u"CL mode");
const CJuxString kFullScreen(u"Full screen");

bool ReadOption(const CJuxString& key, char fallback)
{
    CProgram* program = CProgram::Instance();
    CSettingsManager* settings = program ? program->Settings() : nullptr;
    char value = fallback;
    // The fallback is put back after a failed read, so it holds whatever the read may have left in
    // value. It also serves when there is no program or no settings manager.
    if (!settings || !settings->ReadByte(GuiGuid, key, &value))
        value = fallback;
    return value != 0;
}

}  // namespace

ATOM CMainWindow::RegisterMainWindowClass(HINSTANCE instance, const WCHAR* className)
{
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCE(IDI_JUX));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = className;
    return RegisterClassW(&wc);
}

HWND CMainWindow::Create(HINSTANCE instance, const WCHAR* className, const WCHAR* title)
{
    return CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, instance, this);
}

LRESULT CALLBACK CMainWindow::MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CProgram* program = CProgram::Instance();
    if (!program)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    CMainWindow& window = program->Window();
    // The handle is stored here, before CreateWindowExW returns, because OnCreate already needs
    // it. Messages that arrive before WM_CREATE find no match below and get the default handling,
    // as do those that follow OnDestroy, which clears the handle.
    if (message == WM_CREATE)
        window.m_hwnd = hwnd;
    if (window.m_hwnd != hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return window.OnMessage(message, wParam, lParam);
}

LRESULT CMainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    CProgram& program = *CProgram::Instance();
    switch (message) {
    case WM_CREATE:
        OnCreate();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_ACTIVATE:
        OnActivate(wParam, lParam);
        return 0;
    case WM_SETTINGCHANGE:
        OnSettingChange(wParam, lParam);
        return 0;
    case WM_SETFOCUS:
        // The frame has no use for the keyboard itself, so focus moves on to the contact list once
        // that has a window.
        if (CContactListCtrl* control = program.ContactListCtrl(); control && control->GetHwnd())
            SetFocus(control->GetHwnd());
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the BeginPaint and EndPaint pair marks the window as painted;
        // without it Windows would keep sending WM_PAINT.
        BeginPaint(m_hwnd, &ps);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // Open dialogs and the menu return first (they may run plug-in code);
        // the close comes again once their loops are done.
        if (jux::EndModalLoops()) {
            PostMessageW(m_hwnd, WM_CLOSE, wParam, lParam);
            return 0;
        }
        // Teardown runs while the window still exists; the default handling of WM_CLOSE then
        // destroys it, which leads to OnDestroy.
        program.Teardown();
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    case WM_MEASUREITEM:
        // For owner-drawn items a wParam of 0 means that a menu sent the message, not a control.
        if (wParam == 0 && lParam)
            return MeasureMenuItem(m_hwnd, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        break;
    case WM_DRAWITEM:
        if (wParam == 0 && lParam)
            return DrawMenuItem(m_hwnd, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->idFrom == IDC_STATUS_TOOLBAR && header->code == NM_CUSTOMDRAW)
            return program.StatusToolbar().OnCustomDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(lParam));
        return 0;
    }
    case WM_ENTERMENULOOP:
        // A count rather than a flag, since menu loops can nest.
        ++m_menuLoops;
        break;
    case WM_EXITMENULOOP:
        // Only the end of the outermost loop posts the delayed rebuild: with two loops open, the
        // first exit takes the count from 2 to 1 and does nothing more, the second takes it to 0
        // and posts. The test for a count above 0 keeps an unmatched exit from making it negative.
        if (m_menuLoops > 0 && --m_menuLoops == 0 && m_rebuildAfterMenu) {
            m_rebuildAfterMenu = false;
            PostMessageW(m_hwnd, WM_REBUILD_MAIN_MENU, 0, 0);
        }
        break;
    case WM_COMMAND:
        if (OnCommand(LOWORD(wParam)))
            return 0;
        break;
    case WM_RAISE_MAIN_WINDOW:
        // On Windows Mobile the low bit set in the handle also brings the windows owned by this
        // one, such as an open dialog, to the front.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(m_hwnd.load()) | 1));
        return 0;
    case WM_SHOW_PREFERENCES:
        ShowPreferences(m_hwnd, static_cast<int>(wParam));
        return 0;
    default:
        if (message == WM_TRAY_NOTIFY) {
            program.TrayIcon().OnTrayNotify(wParam, lParam);
            return 0;
        }
        if (message == WM_REBUILD_MAIN_MENU) {
            // A menu on the screen is never changed under its tracker: the
            // rebuild waits for the menu to close.
            if (m_menuLoops > 0)
                m_rebuildAfterMenu = true;
            else
                BuildMainMenu(m_menuBar);
            return 0;
        }
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void CMainWindow::OnCreate()
{
    CProgram& program = *CProgram::Instance();
    std::fill(std::begin(m_activation), std::end(m_activation), 0);
#ifdef JUX_HAVE_SHELL
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = m_hwnd;
    bar.dwFlags = SHCMBF_HIDESIPBUTTON;
    bar.nToolBarId = IDR_MAIN_MENUBAR;
    bar.hInstRes = program.ModuleInstance();
    if (SHCreateMenuBar(&bar))
        m_menuBar = bar.hwndMB;
    // The shell's record is laid over the raw m_activation bytes, so a build in which it would not
    // fit has to fail here.
    static_assert(sizeof(SHACTIVATEINFO) <= sizeof m_activation);
    reinterpret_cast<SHACTIVATEINFO*>(m_activation)->cbSize = 12;
#endif
    // Covers both a build without the shell and a failed SHCreateMenuBar: the same resource is
    // loaded as a plain menu, and SoftKeyMenu then takes the soft-key menus from it.
    if (!m_menuBar)
        m_barMenu = LoadMenuW(program.ModuleInstance(), MAKEINTRESOURCE(IDR_MAIN_MENUBAR));
}

void CMainWindow::OnDestroy()
{
    if (m_menuBar) {
        DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    if (m_barMenu) {
        DestroyMenu(m_barMenu);
        m_barMenu = nullptr;
    }
    CProgram::Instance()->StatusToolbar().Forget();
    // Cleared so that Handle() gives null from now on and MainWndProc sends the window's last
    // messages to the default handling.
    m_hwnd = nullptr;
    PostQuitMessage(0);
}

void CMainWindow::OnSize()
{
    CProgram& program = *CProgram::Instance();
    HWND toolbar = program.StatusToolbar().Handle();
    RECT client{};
    GetClientRect(m_hwnd, &client);
    RECT bar{};
    if (toolbar)
        GetWindowRect(toolbar, &bar);
    // Only the difference matters, so the screen coordinates of GetWindowRect do no harm. With a
    // client area 268 high and a toolbar of 24, the list gets 244 and the toolbar starts at y =
    // 244. Without a toolbar the rectangle stays empty, the height is 0 and the list fills the
    // window.
    int height = bar.bottom - bar.top;
    CContactListCtrl* control = program.ContactListCtrl();
    if (control && control->GetHwnd())
        SetWindowPos(control->GetHwnd(), nullptr, 0, 0, client.right, client.bottom - height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (toolbar)
        SetWindowPos(toolbar, nullptr, 0, client.bottom - height, client.right, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool CMainWindow::IsFullScreen()
{
    CProgram* program = CProgram::Instance();
    return program->Settings() && ReadOption(kFullScreen, 0);
}

void CMainWindow::OnActivate(WPARAM wParam, LPARAM lParam)
{
#ifdef JUX_HAVE_SHELL
    SHHandleWMActivate(m_hwnd, wParam, lParam, reinterpret_cast<SHACTIVATEINFO*>(m_activation), 0);
    if (IsFullScreen()) {
        // The taskbar, input panel button and start icon are shared with other programs, so they
        // are hidden only while this window is active and shown again when it is deactivated.
        if (LOWORD(wParam) != WA_INACTIVE)
            SHFullScreen(m_hwnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
        else
            SHFullScreen(m_hwnd, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
    }
#else
    (void)wParam;
    (void)lParam;
#endif
}

void CMainWindow::OnSettingChange(WPARAM wParam, LPARAM lParam)
{
#ifdef JUX_HAVE_SHELL
    SHHandleWMSettingChange(m_hwnd, wParam, lParam, reinterpret_cast<SHACTIVATEINFO*>(m_activation));
#else
    (void)wParam;
    (void)lParam;
#endif
    if (IsFullScreen()) {
        RECT r{};
        GetWindowRect(m_hwnd, &r);
        // The old right and bottom edges serve as width and height, so the window keeps those
        // edges and grows to the top left corner of the screen. A window from (0, 26) to (240,
        // 320) becomes 240 by 320 at (0, 0).
        MoveWindow(m_hwnd, 0, 0, r.right, r.bottom, TRUE);
    }
}

HMENU CMainWindow::SoftKeyMenu(HWND menuBar, int command, int index)
{
#ifdef JUX_HAVE_SHELL
    if (menuBar) {
        // The command id is tried first; if the bar has no sub-menu for it, the position in the
        // bar's whole menu decides.
        if (auto sub = reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETSUBMENU, 0, command)))
            return sub;
        auto menu = reinterpret_cast<HMENU>(SendMessageW(menuBar, SHCMBM_GETMENU, 0, 0));
        return menu ? GetSubMenu(menu, index) : nullptr;
    }
#else
    (void)command;
#endif
    (void)menuBar;
    return m_barMenu ? GetSubMenu(m_barMenu, index) : nullptr;
}

// The last argument, 0 here and 1 for the right key, is the sub-menu's position and has to match
// the order in IDR_MAIN_MENUBAR.
HMENU CMainWindow::GetLeftSoftKeyMenu(HWND menuBar) { return SoftKeyMenu(menuBar, ID_SOFTKEY_LEFT, 0); }

HMENU CMainWindow::GetRightSoftKeyMenu(HWND menuBar) { return SoftKeyMenu(menuBar, ID_SOFTKEY_RIGHT, 1); }

HWND CMainWindow::BuildMainMenu(HWND menuBar)
{
    CProgram& program = *CProgram::Instance();
    CProtocolsManager* protocols = program.Protocols();
    // Leaves before anything is changed, so the menus stay as they were.
    if (!protocols)
        return nullptr;
    m_mainMenu.RemoveAll();
    if (menuBar) {
        CJuxString menuText = ProgramText(TXT_MENU, u"Menu");
        SetSoftKeyText(menuBar, ID_SOFTKEY_LEFT, menuText);
    }
    MainMenuState state;
    int n = protocols->GetAccountCount();
    // Names are collected by position, and OnCommand turns an entry's id back into a position
    // before calling GetAccountNo, so both must count the accounts in the same order.
    for (int i = 0; i < n; ++i)
        state.accountNames.push_back(protocols->GetAccountName(protocols->GetAccountNo(i), false));
    state.onlineOnly = ReadOption(kOnlineOnly, CContactListCtrl::OnlineOnlyDefault);
    state.groupMode = ReadOption(kMode, 1);
    FillMainMenu(m_mainMenu, state);
    if (HMENU left = GetLeftSoftKeyMenu(menuBar)) {
        MenuBuilder::Clear(left);
        // Numbering starts at the same id on each rebuild, so the ids do not creep upwards over
        // time.
        UINT next = ID_MAIN_MENU_AUTO;
        MenuBuilder::Build(left, m_mainMenu, &next);
    }

    // The contact-list control fills the item menu for its selected item.
    m_itemMenu.RemoveAll();
    m_itemMenu.title = CJuxString();
    if (CContactListCtrl* control = program.ContactListCtrl())
        control->FillCurrentItemMenu(m_itemMenu);
    HMENU right = GetRightSoftKeyMenu(menuBar);
    if (m_itemMenu.Count() > 0) {
        if (menuBar) {
            SendMessageW(menuBar, TB_ENABLEBUTTON, ID_SOFTKEY_RIGHT, TRUE);
            SetSoftKeyText(menuBar, ID_SOFTKEY_RIGHT, m_itemMenu.title);
        }
        if (right) {
            MenuBuilder::Clear(right);
            // OnItemMenuCommand passes this same first id to RunMenuCommand, so the two places
            // must change together.
            UINT next = ID_ITEM_MENU_AUTO;
            MenuBuilder::Build(right, m_itemMenu, &next);
        }
    } else if (menuBar) {
        SendMessageW(menuBar, TB_ENABLEBUTTON, ID_SOFTKEY_RIGHT, FALSE);
        SetSoftKeyText(menuBar, ID_SOFTKEY_RIGHT, u"");
    }
    return menuBar;
}

void CMainWindow::ToggleOption(const char16_t* key)
{
    CProgram& program = *CProgram::Instance();
    CJuxString name(key);
    // The fallbacks must equal those in BuildMainMenu. If they differed, the first toggle of an
    // option never stored could write the state already shown. For example, an unset "CL mode"
    // reads as 1, so the first toggle writes 0.
    char value = ReadOption(name, name == kOnlineOnly ? CContactListCtrl::OnlineOnlyDefault : 1) ? 0 : 1;
    // Without a settings manager the new value still reaches the control below but is not stored.
    if (CSettingsManager* settings = program.Settings())
        settings->WriteByte(GuiGuid, name, &value);
    if (CContactListCtrl* control = program.ContactListCtrl()) {
        if (name == kOnlineOnly)
            control->SetOnlineOnly(value != 0);
        else
            control->SetMode(value);
    }
    PostMessageW(m_hwnd, WM_REBUILD_MAIN_MENU, 0, 0);
}

bool CMainWindow::OnCommand(int id)
{
    CProgram& program = *CProgram::Instance();
    if (id >= ID_STATUS_BUTTON_FIRST && id <= ID_STATUS_BUTTON_LAST) {
        OnStatusButton(id);
        return true;
    }
    if (IsItemMenuCommand(id)) {
        OnItemMenuCommand(id);
        return true;
    }
    switch (id) {
    case ID_QUIT:
        // Quitting takes the same way as closing the window, so open modal loops are ended first
        // here too.
        SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
        return true;
    case ID_ABOUT:
        ShowAboutDialog(m_hwnd);
        return true;
    case ID_PREFERENCES:
        ShowPreferences(m_hwnd, 0);
        return true;
    case ID_OFFLINE_CONTACTS:
        ToggleOption(u"CL online only");
        return true;
    case ID_VIEW_MODE:
        ToggleOption(u"CL mode");
        return true;
    default:
        break;
    }
    CProtocolsManager* protocols = program.Protocols();
    // With no manager n is 0, which empties both account ranges below, so protocols is not used
    // when null.
    int n = protocols ? protocols->GetAccountCount() : 0;
    // Account entries form two blocks of n ids, the first for searching and the second for
    // details. With three accounts, offsets 0 to 2 open the search dialog and 3 to 5 the account's
    // details; offset 4 gives position 4 - 3 = 1.
    if (id >= ID_ACCOUNT_ENTRY_FIRST + n && id < ID_ACCOUNT_ENTRY_FIRST + 2 * n) {
        ShowAccountDetails(m_hwnd.load(), protocols->GetAccountNo(id - ID_ACCOUNT_ENTRY_FIRST - n));
        return true;
    }
    if (id >= ID_ACCOUNT_ENTRY_FIRST && id < ID_ACCOUNT_ENTRY_FIRST + n) {
        ShowSearchDialog(m_hwnd.load(), protocols->GetAccountNo(id - ID_ACCOUNT_ENTRY_FIRST));
        return true;
    }
    // Makes OnMessage pass the command on to DefWindowProcW.
    return false;
}

void CMainWindow::OnStatusButton(int command)
{
    CProgram& program = *CProgram::Instance();
    CStatusToolbar& toolbar = program.StatusToolbar();
    CProtocolsManager* protocols = program.Protocols();
    int account = 0;
    if (!protocols || !toolbar.AccountOfCommand(command, &account))
        return;
    CMenuInfo menu;
    protocols->GetStatusMenuInfo(account, &menu);
    // Menus of accounts other than 0 get a heading made of the account name, " - " and the
    // protocol name.
    if (account != 0) {
        CJuxString title = protocols->GetAccountName(account, false) + CJuxString(u" - ") +
                           protocols->GetAccountProtocol(account).name;
        menu.Insert(0, CMenuItemInfo(CMenuItemInfo::Title, title));
    }
    HMENU popup = CreatePopupMenu();
    UINT next = ID_STATUS_MENU_FIRST;
    MenuBuilder::Build(popup, menu, &next);
    HWND bar = toolbar.Handle();
    // TB_GETITEMRECT wants a button's position, not its command id. The rectangle it gives is
    // relative to the toolbar, hence the conversion to screen coordinates before the menu is
    // shown.
    LRESULT index = SendMessageW(bar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0);
    RECT r{};
    SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT corner{r.left, r.top};
    ClientToScreen(bar, &corner);
    // The menu's lower left corner sits on the button's upper left one, so it opens upwards from
    // the toolbar. TPM_RETURNCMD asks for the choice as the return value, to be handled right
    // here, instead of a WM_COMMAND.
    UINT chosen = program.TrackPopup(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD, corner.x, corner.y,
                                     m_hwnd);
    if (chosen >= static_cast<UINT>(ID_STATUS_MENU_FIRST) && chosen <= static_cast<UINT>(ID_STATUS_MENU_LAST)) {
        // The lookup needs the popup alive, and the item found lies in the local menu description,
        // so both have to last until the callback has returned.
        const CMenuItemInfo* item = MenuBuilder::FindItem(popup, chosen);
        if (item && item->data)
            item->GetCallback()(account, item->param);
    }
    DestroyMenu(popup);
}

void CMainWindow::OnItemMenuCommand(int command)
{
    HMENU right = GetRightSoftKeyMenu(m_menuBar);
    const CMenuItemInfo* item = right ? MenuBuilder::FindItem(right, static_cast<UINT>(command)) : nullptr;
    CContactListCtrl* control = CProgram::Instance()->ContactListCtrl();
    if (!item || !control)
        return;
    CCLItem::Kind kind = CCLItem::Kind::Contact;
    int selected = 0;
    {
        // The lock covers only the copying of kind and id. The item pointer is not used after it,
        // and the callback runs without the lock, so it cannot block others that wait for the
        // tree.
        CJuxLock lock(control->TreeLock());
        CCLItem* current = control->GetCurrentItem();
        if (!current)
            return;
        kind = current->GetKind();
        selected = current->GetId();
    }
    if (item->data) {
        item->GetCallback()(selected, item->param);
        return;
    }
    // The control's own commands (mark read, rename, delete) carry no callback.
    control->RunMenuCommand(kind, selected, m_itemMenu, static_cast<DWORD>(command), ID_ITEM_MENU_AUTO);
}
