// Construction, queuing, bubble bodies, options and the soft-key window.
#include "CNotificationsManager.h"

#include <memory>

#include "AppDir.h"
#include "CAppearanceManager.h"
#include "CContactList.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "NotificationHtml.h"
#include "ServiceGuids.h"

namespace {

// The stored names, in the same order as the slots in OptionSlots. LoadOptions and SaveOptions
// pair the two by index, so a new option needs an entry at the same place in both and a higher
// count in both loops.
const char16_t* const kOptionKeys[9] = {
    u"Turn off",   u"Sign on",  u"Sign off", u"Dont blinking", u"Show msg", u"Dont show if occupied",
    u"Dont show if active", u"Wake up", u"Use blinking",
};

// The pointer leads into `o` and lives no longer than it does. The index is not checked and has to
// be 0 to 8.
int* OptionSlots(NotificationOptions& o, int index)
{
    int* slots[9] = {&o.turnOff,          &o.signOn,      &o.signOff, &o.dontBlink,  &o.showMsg,
                     &o.dontShowIfOccupied, &o.dontShowIfActive, &o.wakeUp, &o.useBlinking};
    return slots[index];
}

// Used when neither a hook nor the settings give a number. BuildMessageHtml only tests the number
// for being above zero; how many pictures a bubble gets is bounded by kMaxBubbleSmileys.
constexpr int kDefaultMaxSmileys = 10;
constexpr WCHAR kTargetClass[] = u"Notifications Target Window";

}  // namespace

// The thread is started last, because the worker uses the options, the program path, the window
// and both events from its first record on. The window belongs to the constructing thread: its
// soft-key messages arrive there, and only that thread can destroy it.
CNotificationsManager::CNotificationsManager(Services::CServicesManager* services, NotificationHooks hooks,
                                             NotificationTimings timings, const CJuxString* programDir)
    : m_services(services), m_hooks(std::move(hooks)), m_timings(timings)
{
    // A bubble left by an earlier run.
    SHNotificationRemove(&NotificationClsid, BubbleId);
    LoadOptions();
    // The file name is appended as it stands, so a given directory has to end in a separator.
    m_programPath = (programDir ? *programDir : GetAppDir()) + CJuxString(u"Jux.exe");
    CreateTargetWindow();
    // Both events reset themselves when a wait succeeds, and several signals before a wait count
    // as one. That is why the worker empties the queue after each wake instead of taking one
    // record.
    m_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_cancel = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_worker = CreateThread(nullptr, 0, WorkerThread, this, 0, nullptr);
}

CNotificationsManager::~CNotificationsManager()
{
    SaveOptions();
    // Set before the events, so that a worker woken by either of them sees the flag. Both are
    // signalled because it may be waiting for work or for the end of a bubble.
    m_stop.store(true);
    if (m_worker) {
        SetEvent(m_wake);
        SetEvent(m_cancel);
        // The worker takes m_lock to put back or delete its record, so the manager must not be
        // destroyed by a thread holding that lock. The events, the window and the icons go only
        // after the thread has ended, as it uses them until then.
        WaitForSingleObject(m_worker, INFINITE);
        CloseHandle(m_worker);
    }
    CloseHandle(m_wake);
    CloseHandle(m_cancel);
    if (m_target)
        DestroyWindow(m_target);
    // A record left shown by the worker has been requeued or deleted there.
    for (auto& [image, icon] : m_icons)
        DestroyIcon(icon);
}

// ---- Queuing ---------------------------------------------------------------

void CNotificationsManager::Queue(NotificationRecord* record)
{
    {
        // The lock ends before the event is set, so the woken worker does not run straight into
        // it.
        CJuxLock guard(m_lock);
        m_queue.Push(record);
    }
    SetEvent(m_wake);
}

// A getString hook replaces the appearance manager altogether: when the hook has no string, the
// fallback is used and the manager is not asked.
CJuxString CNotificationsManager::Text(int id, const char16_t* fallback)
{
    CJuxString text;
    if (m_hooks.getString) {
        if (m_hooks.getString(id, text))
            return text;
    } else if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
        if (appearance->GetString(id, text))
            return text;
    }
    return CJuxString(fallback);
}

// The "Turn off" option is not tested here. ShowUnread leaves out the bubble in that case but
// still blinks the LED and lets the message become a reminder.
void CNotificationsManager::NotifyMessage(int eventId, int image, int contact, const CJuxString& text)
{
    NotificationRecord* record = new NotificationRecord;
    record->eventId = eventId;
    record->kind = NotificationMessage;
    record->queueClass = ClassMessage;
    record->contact = contact;
    record->image = image;
    // Title and body are made before m_lock is taken, so the contact list, the appearance manager
    // and the hooks are not called under it.
    record->title = ContactAlias(contact);
    record->html = BuildMessageHtml(text);
    {
        // A message of a contact whose notice still waits takes its place:
        // a flood leaves one notice a contact, with the newest text.
        CJuxLock guard(m_lock);
        // Only a waiting message matches. A notice already requeued has ClassReminder, and one
        // being shown is out of the queue, so in both cases the new message gets a record of its
        // own.
        if (NotificationRecord* waiting = m_queue.Find(contact, ClassMessage)) {
            waiting->eventId = eventId;
            waiting->image = image;
            waiting->title = std::move(record->title);
            waiting->html = std::move(record->html);
            delete record;
            // No wake is needed: the waiting record was announced when it was queued, and the
            // worker goes on until the queue is empty.
            return;
        }
    }
    Queue(record);
}

void CNotificationsManager::NotifyContactOnline(int contact)
{
    // Tested when the event comes in; a status already queued is still shown if the option is
    // switched off later.
    const NotificationOptions options = GetOptions();
    if (!options.turnOff && options.signOn)
        QueueStatus(contact, true);
}

void CNotificationsManager::NotifyContactOffline(int contact)
{
    const NotificationOptions options = GetOptions();
    if (!options.turnOff && options.signOff)
        QueueStatus(contact, false);
}

// A contact has at most one waiting status. If it goes online and then offline before the first is
// shown, that record keeps its place and gets the offline text, and the new record is freed on
// return.
void CNotificationsManager::QueueStatus(int contact, bool online)
{
    auto record = std::make_unique<NotificationRecord>();
    record->kind = NotificationStatus;
    record->queueClass = ClassStatus;
    record->contact = contact;
    record->image = 53;
    record->title = Text(191, u"Status");
    record->html = BuildStatusHtml(contact, online);
    {
        CJuxLock guard(m_lock);
        if (NotificationRecord* waiting = m_queue.FindStatus(contact)) {
            waiting->html = record->html;
            return;
        }
        // From here the queue owns the record. It stands last among the statuses, so the trimming
        // below starts with those that have waited longest.
        m_queue.Push(record.release());
        while (m_queue.StatusCount() > MaxWaitingStatuses)
            m_queue.DropOldestStatus();
    }
    SetEvent(m_wake);
}

void CNotificationsManager::NotifyWarning(const CJuxString& text)
{
    NotificationRecord* record = new NotificationRecord;
    record->kind = NotificationWarning;
    record->queueClass = ClassUrgent;
    record->image = 57;
    record->title = Text(192, u"Warning");
    // Warnings may carry a server's words: shown as text, with their line breaks.
    record->html = ::BuildMessageHtml(text, nullptr);
    Queue(record);
}

void CNotificationsManager::NotifyNewVersion(int build)
{
    NotificationRecord* record = new NotificationRecord;
    // Kind and class differ on purpose of effect: the worker shows this like a status, in blinking
    // steps, while the queue puts it with the warnings. The queue counts statuses by class, so
    // this record neither counts towards MaxWaitingStatuses nor is dropped for it.
    record->kind = NotificationStatus;
    record->queueClass = ClassUrgent;
    record->image = 53;
    record->title = Text(193, u"Information");
    // Room for any 32-bit int: the longest, -2147483648, takes 11 characters and the terminator.
    char number[16];
    snprintf(number, sizeof number, "%d", build);
    record->html = Text(189, u"New version of Jux PDA (") + CJuxString(number, 0) +
                   Text(190, u") is available on the web site!");
    Queue(record);
}

// Waiting records are deleted at once. The one on screen belongs to the worker, so it is only
// signalled; the worker takes the bubble down and deletes it, possibly after this returns.
void CNotificationsManager::RemoveContact(int contact)
{
    CJuxLock guard(m_lock);
    m_queue.RemoveContact(contact);
    if (m_shown && m_shown->contact == contact)
        SetEvent(m_cancel);
}

// Returns copies, since the worker may delete a record as soon as the lock is released. The record
// being shown is not among them, because TakeFirst has removed it.
std::vector<NotificationRecord> CNotificationsManager::GetQueue()
{
    CJuxLock guard(m_lock);
    std::vector<NotificationRecord> out;
    for (const NotificationRecord* record : m_queue.Snapshot())
        out.push_back(*record);
    return out;
}

// Either pointer may be null. When nothing is shown, both outputs keep their values.
bool CNotificationsManager::GetShown(int* eventId, int* kind)
{
    CJuxLock guard(m_lock);
    if (!m_shown)
        return false;
    if (eventId)
        *eventId = m_shown->eventId;
    if (kind)
        *kind = m_shown->kind;
    return true;
}

// ---- Bubble bodies ---------------------------------------------------------

CJuxString CNotificationsManager::ContactAlias(int contact)
{
    if (m_hooks.contactAlias)
        return m_hooks.contactAlias(contact);
    CJuxString alias;
    if (m_services) {
        if (auto* list = static_cast<CContactList*>(m_services->GetClient(ContactListGuid)))
            list->GetString(contact, CJuxString(u"CL Alias"), alias);
    }
    return alias;
}

// Pictures need three things: smileys not set to text, a number above zero and a set that is not
// empty. A stored number of 0 therefore turns them off without the set being fetched.
CJuxString CNotificationsManager::BuildMessageHtml(const CJuxString& text)
{
    CSmileySet* set = nullptr;
    std::shared_ptr<CSmileySet> held;  // keeps the set alive while the HTML is built
    bool textSmileys = false;
    if (m_hooks.textSmileys) {
        textSmileys = m_hooks.textSmileys();
    } else if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
        textSmileys = appearance->GetSettings().textSmileys != 0;
    }
    int maxSmileys = kDefaultMaxSmileys;
    if (m_hooks.maxSmileys) {
        maxSmileys = m_hooks.maxSmileys();
    } else if (m_services) {
        if (auto* store = static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid)))
            store->ReadDword(GuiGuid, CJuxString(u"Smailes Num"), &maxSmileys);
    }
    if (!textSmileys && maxSmileys > 0) {
        if (m_hooks.smileySet)
            set = m_hooks.smileySet();
        else if (CAppearanceManager* appearance = CAppearanceManager::Instance())
            set = (held = appearance->AcquireSmileySet()).get();
    }
    return ::BuildMessageHtml(text, set && set->Count() > 0 ? set : nullptr);
}

// Each hook replaces just its own lookup, so hooks and services can be mixed. Without either
// source the account stays 0, and the protocol and account lookups are made with that.
CJuxString CNotificationsManager::BuildStatusHtml(int contact, bool online)
{
    const CJuxString alias = ContactAlias(contact);
    int account = 0;
    if (m_hooks.contactAccount) {
        account = m_hooks.contactAccount(contact);
    } else if (m_services) {
        if (auto* list = static_cast<CContactList*>(m_services->GetClient(ContactListGuid)))
            account = static_cast<int>(list->GetContactAccount(contact));
    }
    CJuxString protocol, name;
    if (m_hooks.protocolName) {
        protocol = m_hooks.protocolName(account);
    } else if (m_services) {
        if (auto* protocols = static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid)))
            protocol = protocols->GetAccountProtocol(account).name;
    }
    if (m_hooks.accountName) {
        name = m_hooks.accountName(account);
    } else if (m_services) {
        if (auto* protocols = static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid)))
            name = protocols->GetAccountName(account, false);
    }
    const CJuxString word = online ? Text(2, u"Online") : Text(0, u"Offline");
    return ::BuildStatusHtml(alias, online, word, protocol, name);
}

// ---- Options ---------------------------------------------------------------

NotificationOptions CNotificationsManager::GetOptions() const
{
    // Returns a copy, so a caller works with one consistent set of options while another thread
    // changes them. This lock is separate from m_lock.
    std::lock_guard<std::mutex> lock(m_optionsLock);
    return m_options;
}

// Changes the options in memory only; SaveOptions writes them to the settings.
void CNotificationsManager::SetOptions(const NotificationOptions& options)
{
    std::lock_guard<std::mutex> lock(m_optionsLock);
    m_options = options;
}

void CNotificationsManager::LoadOptions()
{
    // Starts from the defaults, and a key that cannot be read keeps its own: without a stored
    // "Show msg" the value stays 1. Any other byte than 0 is read as 1, so a stored 5 also gives
    // 1, the value ShowUnread compares showMsg with.
    NotificationOptions options;
    auto* store = m_services ? static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid)) : nullptr;
    for (int i = 0; store && i < 9; ++i) {
        char value = 0;
        if (store->ReadByte(GuiGuid, CJuxString(kOptionKeys[i]), &value))
            *OptionSlots(options, i) = value != 0 ? 1 : 0;
    }
    SetOptions(options);
}

void CNotificationsManager::SaveOptions()
{
    auto* store = m_services ? static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid)) : nullptr;
    if (!store)
        return;
    NotificationOptions options = GetOptions();
    for (int i = 0; i < 9; ++i) {
        const char value = *OptionSlots(options, i) ? 1 : 0;
        store->WriteByte(GuiGuid, CJuxString(kOptionKeys[i]), &value);
    }
}

// ---- Soft keys -------------------------------------------------------------

void CNotificationsManager::CreateTargetWindow()
{
    // Runs once per process. A later manager reuses the class, as registering the same name again
    // would fail.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TargetProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        wc.lpszClassName = kTargetClass;
        return RegisterClassW(&wc) != 0;
    }();
    // Never made visible; the window exists to receive the soft-key commands of the bubbles.
    // `this` travels through the creation data to WM_CREATE in TargetProc.
    if (registered)
        m_target = CreateWindowExW(0, kTargetClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
}

LRESULT CALLBACK CNotificationsManager::TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    if (message == WM_COMMAND) {
        auto* self = reinterpret_cast<CNotificationsManager*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const UINT command = LOWORD(wParam);
        // The pointer is null until WM_CREATE has stored it. Other commands go on to the default
        // handling.
        if (self && (command == NotificationCmdOpen || command == NotificationCmdHide || command == NotificationCmdOk)) {
            self->OnCommand(command);
            return 0;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// All three keys end the wait of the record on screen. The callback hears of two of them, with 1
// for Open and 0 for Hide, and it is called without m_lock, which GetShown has released by then.
void CNotificationsManager::OnCommand(UINT command)
{
    SetEvent(m_cancel);
    if (command == NotificationCmdOk || !openCallback)
        return;
    int eventId = 0;
    if (GetShown(&eventId, nullptr))
        openCallback(eventId, command == NotificationCmdOpen ? 1 : 0);
}
