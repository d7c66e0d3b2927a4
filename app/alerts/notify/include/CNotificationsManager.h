// Tells the user about incoming messages, contacts coming and going, warnings
// and a newer build: notifications are queued by priority and shown one at a
// time by a worker thread as a shell bubble (id 1001 of NotificationClsid)
// whose icon blinks; messages also blink the notification LED, and one left
// unanswered stays behind as a reminder in the title bar.
//
// Queuing may happen on any thread; bubble HTML is built there, so the worker
// only shows. The soft keys reach a hidden window on the creating (GUI)
// thread. The lock guards the queue and the record being shown and is never
// held while a bubble is shown or while waiting. The options have a lock of
// their own and are read as a whole.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include <aygshell.h>
#include <windows.h>

#include "CJuxCriticalSection.h"
#include "CJuxString.h"
#include "CNotificationQueue.h"
#include "NotificationOptions.h"
#include "NotificationRecord.h"

namespace Services {
class CServicesManager;
}
class CSmileySet;

inline constexpr CLSID NotificationClsid = {0x5C3A7E21, 0x9B4D, 0x4F62, {0xA8, 0x1E, 0x37, 0xC0, 0x52, 0x9D, 0x6B, 0x14}};

// Soft-key commands of the bubbles.
enum : UINT {
    NotificationCmdOpen = 1125,
    NotificationCmdHide = 1126,
    NotificationCmdOk = 1127,
};

// What the manager asks of other modules. Empty hooks fall back to the
// services manager's modules where there are any, else to neutral answers.
struct NotificationHooks {
    std::function<CJuxString(int contact)> contactAlias;
    std::function<int(int contact)> contactAccount;
    std::function<CJuxString(int account)> protocolName;
    std::function<CJuxString(int account)> accountName;
    // The summary status (account 0); false when it cannot be had.
    std::function<bool(int* status)> summaryStatus;
    // True when the program's main window (or one of its windows) is in front.
    std::function<bool()> programActive;
    std::function<CSmileySet*()> smileySet;
    std::function<bool()> textSmileys;
    // "Smailes Num" of the message window.
    std::function<int()> maxSmileys;
    std::function<bool(int id, CJuxString& out)> getString;
    std::function<void(int image, HDC dc, int left, int top, int right, int bottom)> drawImage;
    // Called by the worker with every bubble it adds (tests).
    std::function<void(const NotificationRecord& record, const SHNOTIFICATIONDATA& bubble)> shown;
};

// How long things take; shortened by tests.
struct NotificationTimings {
    int warningMs = 7000;
    int stepMs = 500;
    int statusSteps = 14;
    int messageMs = 7000;
    int pauseMs = 500;
};

using NotificationOpenCallback = void (*)(int eventId, int open);

class CNotificationsManager {
public:
    // Status bubbles waiting at most (a flood of status notices queues no more).
    static constexpr size_t MaxWaitingStatuses = 50;

    static constexpr DWORD BubbleId = 1001;

    explicit CNotificationsManager(Services::CServicesManager* services = nullptr, NotificationHooks hooks = {},
                                   NotificationTimings timings = {}, const CJuxString* programDir = nullptr);
    ~CNotificationsManager();
    CNotificationsManager(const CNotificationsManager&) = delete;
    CNotificationsManager& operator=(const CNotificationsManager&) = delete;

    // A contact's message notice still waiting takes the newer message's
    // event id, image and text instead of a second notice.
    void NotifyMessage(int eventId, int image, int contact, const CJuxString& text);
    void NotifyContactOnline(int contact);
    void NotifyContactOffline(int contact);
    void NotifyWarning(const CJuxString& text);
    void NotifyNewVersion(int build);
    // The contact's unread messages were opened: its notifications go.
    void RemoveContact(int contact);

    CJuxString BuildMessageHtml(const CJuxString& text);
    CJuxString BuildStatusHtml(int contact, bool online);

    // The options, read and replaced whole from any thread.
    NotificationOptions GetOptions() const;
    void SetOptions(const NotificationOptions& options);
    void LoadOptions();
    void SaveOptions();

    HWND GetTargetWindow() const { return m_target; }
    // Records waiting, in queue order (tests and diagnostics).
    std::vector<NotificationRecord> GetQueue();
    // The event id and kind of the record being shown; false when none.
    bool GetShown(int* eventId, int* kind);

    NotificationOpenCallback openCallback = nullptr;

private:
    enum class Outcome { Delete, Requeue, StepAside };

    void Queue(NotificationRecord* record);
    // A contact's newer status takes the place of its status bubble still
    // waiting; beyond MaxWaitingStatuses the one that waited longest goes.
    void QueueStatus(int contact, bool online);
    // The contact's "CL Alias"; empty when it has none.
    CJuxString ContactAlias(int contact);
    CJuxString Text(int id, const char16_t* fallback);
    static DWORD WorkerThread(LPVOID self);
    void WorkerLoop();
    Outcome Show(NotificationRecord& record);
    // A message or reminder: bubble (unless "Turn off"), LED and icon
    // blinking until cancelled, `limitMs` runs out (0: none) or, for a
    // reminder, a new notification arrives. True when cancelled.
    bool ShowUnread(NotificationRecord& record, int limitMs);
    void AddBubble(NotificationRecord& record, bool straightToTray, bool twoKeys, bool critical);
    void RemoveBubble();
    void BlinkIcon(NotificationRecord& record, bool& lit);
    HICON MakeNotificationIcon(int image);
    // Waits for the cancel event; true when it came (or the manager stops).
    bool WaitCancel(int ms);
    bool Stopping() const { return m_stop.load(); }
    void OnCommand(UINT command);
    static LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateTargetWindow();

    Services::CServicesManager* m_services;
    NotificationHooks m_hooks;
    NotificationTimings m_timings;
    CNotificationQueue m_queue;
    CJuxCriticalSection m_lock;
    mutable std::mutex m_optionsLock;
    NotificationOptions m_options;
    std::map<int, HICON> m_icons;
    NotificationRecord* m_shown = nullptr;
    HANDLE m_worker = nullptr;
    HANDLE m_wake = nullptr;
    HANDLE m_cancel = nullptr;
    HWND m_target = nullptr;
    CJuxString m_programPath;
    std::atomic<bool> m_stop{false};
};

// The notification LED: the first LED that can blink (-1: none), probed once.
int FindBlinkingLed();
void SetLedBlinking(bool on);
