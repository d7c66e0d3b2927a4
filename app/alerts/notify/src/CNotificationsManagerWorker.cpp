// The worker thread: takes the first record, shows it as a bubble for as long
// as its kind asks, blinks the icon and the LED, and requeues what is left.
#include <cstdint>

#include "CAppearanceManager.h"
#include "CNotificationsManager.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "HIDPI.h"
#include "ServiceGuids.h"

namespace {

constexpr int kStatusOnline = 12;
constexpr int kStatusOccupied = 13;

}  // namespace

DWORD CNotificationsManager::WorkerThread(LPVOID self)
{
    static_cast<CNotificationsManager*>(self)->WorkerLoop();
    return 0;
}

// The outer loop sleeps until something is queued; the inner one takes records until none is left.
// A wake signal used up while a bubble was shown is therefore not lost, since the queue is looked
// at again before the next sleep.
void CNotificationsManager::WorkerLoop()
{
    while (!Stopping()) {
        WaitForSingleObject(m_wake, INFINITE);
        while (!Stopping()) {
            NotificationRecord* record;
            {
                CJuxLock guard(m_lock);
                record = m_queue.TakeFirst();
                // Set under the same lock as the take, so RemoveContact finds a record either in
                // the queue or here. The reset clears a cancel meant for an earlier bubble, which
                // would otherwise end this one at once.
                m_shown = record;
                // Under the lock: a removal from now on cancels this one.
                if (record)
                    ResetEvent(m_cancel);
            }
            if (!record)
                break;
            const Outcome outcome = Show(*record);
            // Held to the end of the pass: GetShown and RemoveContact read through m_shown, so it
            // is cleared and the record deleted or requeued in one step.
            CJuxLock guard(m_lock);
            m_shown = nullptr;
            if (outcome == Outcome::Delete) {
                delete record;
            } else if (outcome == Outcome::Requeue) {
                // An unanswered message goes behind the reminders already waiting. A reminder that
                // only stepped aside goes back in front of them and so keeps its turn.
                record->kind = NotificationReminder;
                record->queueClass = ClassReminder;
                m_queue.Push(record);
            } else {
                m_queue.PushFrontReminder(record);
            }
        }
    }
}

// True when the bubble is to end early, by a soft key, a removed contact or the stop of the
// manager. A successful wait uses up the cancel signal.
bool CNotificationsManager::WaitCancel(int ms)
{
    return WaitForSingleObject(m_cancel, static_cast<DWORD>(ms)) == WAIT_OBJECT_0 || Stopping();
}

CNotificationsManager::Outcome CNotificationsManager::Show(NotificationRecord& record)
{
    // The bubble is added with its picture, so the first BlinkIcon switches to the blank icon.
    bool lit = true;
    switch (record.kind) {
    case NotificationWarning:
        AddBubble(record, false, false, true);
        WaitCancel(m_timings.warningMs);
        RemoveBubble();
        return Outcome::Delete;
    case NotificationStatus:
        AddBubble(record, false, false, false);
        for (int step = 0; step < m_timings.statusSteps; ++step) {
            if (WaitCancel(m_timings.stepMs))
                break;
            // Read anew at each step, so a change of the option takes effect on the bubble already
            // up.
            if (!GetOptions().dontBlink)
                BlinkIcon(record, lit);
        }
        RemoveBubble();
        return Outcome::Delete;
    case NotificationMessage:
        // A cancelled message has been dealt with and is deleted; one that ran out its time comes
        // back as a reminder.
        return ShowUnread(record, m_timings.messageMs) || Stopping() ? Outcome::Delete : Outcome::Requeue;
    default:
        // Stopping: back in the queue, which is freed with the manager.
        return ShowUnread(record, 0) && !Stopping() ? Outcome::Delete : Outcome::StepAside;
    }
}

// Shows a message or reminder and returns whether it was cancelled. A limit of 0 waits until a
// cancel or, for a reminder, a new notification.
bool CNotificationsManager::ShowUnread(NotificationRecord& record, int limitMs)
{
    const bool reminder = record.kind == NotificationReminder;
    // One copy decides both the start and the end: if the options change meanwhile, a LED switched
    // on here is still switched off, and a bubble added here is still removed.
    const NotificationOptions options = GetOptions();
    const bool turnOff = options.turnOff != 0;
    const bool led = options.useBlinking != 0;
    if (!turnOff)
        AddBubble(record, reminder, true, !reminder && options.wakeUp && options.showMsg == 1);
    if (led)
        SetLedBlinking(true);
    bool cancelled = false;
    bool lit = true;
    // Time is counted in whole steps. With a limit of 1000 and steps of 300 there are four waits,
    // at 0, 300, 600 and 900, so the bubble stays about 1200 ms. With no limit the count stays at
    // 0.
    for (int waited = 0; limitMs == 0 || waited < limitMs; waited += limitMs ? m_timings.stepMs : 0) {
        if (WaitCancel(m_timings.stepMs)) {
            cancelled = true;
            break;
        }
        // A new notification: a reminder steps aside.
        if (reminder && WaitForSingleObject(m_wake, 0) == WAIT_OBJECT_0)
            break;
        if (!turnOff && !GetOptions().dontBlink)
            BlinkIcon(record, lit);
    }
    if (led)
        SetLedBlinking(false);
    if (!turnOff)
        RemoveBubble();
    return cancelled;
}

void CNotificationsManager::AddBubble(NotificationRecord& record, bool straightToTray, bool twoKeys, bool critical)
{
    const NotificationOptions options = GetOptions();
    // Without a pop-up the notification is still added, but goes straight to the tray. Switching
    // "Show msg" off does this to warnings and statuses too; the two tests below concern messages
    // only.
    bool popUp = !straightToTray && options.showMsg != 0 && record.kind != NotificationReminder;
    if (popUp && record.kind == NotificationMessage && options.dontShowIfOccupied) {
        int status = 0;
        bool known = false;
        if (m_hooks.summaryStatus) {
            known = m_hooks.summaryStatus(&status);
        } else if (m_services) {
            if (auto* protocols = static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid)))
                known = protocols->GetStatus(0, &status) == 0;
        }
        // A status that cannot be read does not hold the pop-up back.
        if (known && (status == kStatusOnline || status == kStatusOccupied))
            popUp = false;
    }
    if (popUp && record.kind == NotificationMessage && options.dontShowIfActive && m_hooks.programActive &&
        m_hooks.programActive())
        popUp = false;

    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    data.dwID = BubbleId;
    data.npPriority = SHNP_INFORM;
    data.csDuration = static_cast<DWORD>(-1);
    data.hicon = MakeNotificationIcon(record.image);
    data.grfFlags = SHNF_SILENT | (popUp ? 0 : SHNF_STRAIGHTTOTRAY) | (critical ? SHNF_CRITICAL : 0);
    data.clsid = NotificationClsid;
    data.hwndSink = m_target;
    data.pszHTML = record.html;
    data.pszTitle = record.title;
    // These strings need names of their own: `data` only points at their text, which has to last
    // through SHNotificationAdd and the hook.
    const CJuxString ok = Text(208, u"OK");
    const CJuxString open = Text(214, u"Open");
    const CJuxString hide = Text(215, u"Hide");
    if (twoKeys) {
        // The bubble stays open when a key is pressed. The command goes to m_target, OnCommand
        // signals the cancel, and the worker then removes the bubble.
        data.rgskn[0] = SOFTKEYNOTIFY{open, SOFTKEYCMD{NotificationCmdOpen, NOTIF_SOFTKEY_FLAGS_STAYOPEN}};
        data.rgskn[1] = SOFTKEYNOTIFY{hide, SOFTKEYCMD{NotificationCmdHide, NOTIF_SOFTKEY_FLAGS_STAYOPEN}};
    } else {
        data.rgskn[0] = SOFTKEYNOTIFY{ok, SOFTKEYCMD{NotificationCmdOk, NOTIF_SOFTKEY_FLAGS_STAYOPEN}};
    }
    data.pszTodaySK = u"Jux";
    data.pszTodayExec = m_programPath;
    SHNotificationAdd(&data);
    if (m_hooks.shown)
        m_hooks.shown(record, data);
}

void CNotificationsManager::RemoveBubble()
{
    SHNotificationRemove(&NotificationClsid, BubbleId);
    // A pause between bubbles that a new notification cuts short; the
    // worker looks at the queue afterwards anyway.
    WaitForSingleObject(m_wake, static_cast<DWORD>(m_timings.pauseMs));
}

void CNotificationsManager::BlinkIcon(NotificationRecord& record, bool& lit)
{
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    // Fails when the bubble is no longer there; `lit` is then left as it was.
    if (SHNotificationGetData(&NotificationClsid, BubbleId, &data) != 0)
        return;
    lit = !lit;
    data.hicon = MakeNotificationIcon(lit ? record.image : -1);
    SHNotificationUpdate(SHNUM_ICON, &data);
}

// Icons are made once per image and kept until the destructor; -1 stands for the blank one. The
// map has no lock: AddBubble and BlinkIcon call this on the worker, and the destructor walks it
// after that thread has ended.
HICON CNotificationsManager::MakeNotificationIcon(int image)
{
    auto found = m_icons.find(image);
    if (found != m_icons.end())
        return found->second;
    // The added 3 lifts results just below a whole pixel. At 96 it gives 99 * 16 / 96 = 16, and at
    // 131 it gives 134 * 16 / 96 = 22, where 131 alone would give 21.
    const int width = (g_HIDPI_LogPixelsX + 3) * 16 / 96;
    const int height = (g_HIDPI_LogPixelsY + 3) * 16 / 96;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so pixel (x, y) is at y * width + x below. At 32
    // bits a pixel the rows have no padding.
    header.bmiHeader.biHeight = -height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mask = CreateCompatibleBitmap(screen, width, height);
    RECT all{0, 0, width, height};

    HGDIOBJ old = SelectObject(dc, colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (image >= 0) {
        if (m_hooks.drawImage) {
            m_hooks.drawImage(image, dc, 0, 0, width, height);
        } else if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
            appearance->DrawImage(static_cast<unsigned>(image), dc, 0, 0, width, height, true, 255);
        }
    }
    // The mask: opaque wherever the picture is not black. The colour's alpha
    // says the same, for screens that draw icons by their alpha.
    HDC maskDc = CreateCompatibleDC(screen);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    FillRect(maskDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    uint32_t* pixels = static_cast<uint32_t*>(bits);
    // If the bitmap could not be created, `bits` is null and the mask stays white, that is, fully
    // transparent.
    for (int y = 0; pixels && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t& p = pixels[y * width + x];
            if ((p & 0xFFFFFF) != 0) {
                p |= 0xFF000000u;
                SetPixel(maskDc, x, y, RGB(0, 0, 0));
            } else {
                p = 0;
            }
        }
    }
    // Both bitmaps are taken out of their contexts before the icon is made from them and they are
    // deleted.
    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies the bitmaps, so these two are still ours to free.
    DeleteObject(colour);
    DeleteObject(mask);
    m_icons[image] = icon;
    return icon;
}
