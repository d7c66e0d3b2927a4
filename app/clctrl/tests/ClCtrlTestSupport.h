// A contact-list control over the real contact-list service and services
// manager, in a window of the memory-only screen, with recording stand-ins
// for the protocols manager's requests, the message window and the alerts.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CEventArgInt.h"
#include "CImageService.h"
#include "CMessageEventArg.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ColorScheme.h"
#include "ContactListEvents.h"
#include "ContactListTestSupport.h"
#include "IClAlerts.h"
#include "IMessageWindow.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"
#include "jux/TestScreen.h"

#ifndef CLCTRL_TEST_DPI
// Only 96 and 192 fit the rest of the fixture: SetUp pairs 96 with a 240x320 screen and every
// other value with the 480x640 one at 192.
#define CLCTRL_TEST_DPI 96
#endif

namespace ClCtrlTest {

using ContactListTest::Text;
using ContactListTest::Utf8;

// Colour a picture is drawn in: one per image index.
inline COLORREF ImageColor(int index) { return RGB(200, index, 17); }

// Entry n of the test scheme is RGB(n * 10, 90, 160): every entry tells itself apart.
inline ColorScheme TestScheme()
{
    ColorScheme scheme = {};
    // Entries count from 1 while the array counts from 0, so entry 3 is colors[2]. The red part n
    // * 10 fits a byte up to n = 25; beyond that colours would wrap and could repeat.
    for (int n = 1; n <= ColorScheme::Count; ++n)
        scheme.colors[n - 1] = RGB(n * 10, 90, 160);
    // Set after the loop, which would otherwise write RGB(20, 90, 160) here again.
    scheme.colors[1] = RGB(230, 230, 240);  // account band, light
    scheme.colors[2] = RGB(190, 190, 210);
    return scheme;
}

// Draws each image as a plain box in its ImageColor, so a test can tell from a single pixel which
// image was drawn: image 60 gives RGB(200, 60, 17). The index is the green part, so indexes that
// differ by 256 look the same.
class BoxImages : public CImageService {
public:
    BoxImages() : m_background(CreateSolidBrush(RGB(255, 255, 255))) {}
    ~BoxImages() { DeleteObject(m_background); }
    int DrawImage(unsigned index, HDC& dc, int left, int top, int right, int bottom, bool, BYTE) override
    {
        HBRUSH brush = CreateSolidBrush(ImageColor(static_cast<int>(index)));
        RECT box = {left, top, right, bottom};
        FillRect(dc, &box, brush);
        DeleteObject(brush);
        return 1;
    }
    int AddImage(JUX_GUID, const CJuxString&) override { return -1; }
    void ReleaseImage(unsigned) override {}
    // Lends the same brush on each call. The destructor deletes it, so callers must not.
    HBRUSH GetBackgroundBrush(int) override { return m_background; }
    HBITMAP CreateBackgroundBitmap(int, HWND) override { return nullptr; }

private:
    HBRUSH m_background;
};

// Requests the control sends to accounts, and what the accounts answer.
class TestProtocols final : public ContactListTest::FakeProtocols {
public:
    using FakeProtocols::FakeProtocols;

    bool GetImages(int, void* images) override
    {
        // The interface passes a bare pointer; this cast holds only while the caller hands in a
        // CJuxArray<int>.
        auto* list = static_cast<CJuxArray<int>*>(images);
        list->Append(40);
        list->Append(41);
        return true;
    }
    // A contact with no entry in statuses leaves info as the caller filled it and still returns
    // true, so the caller's own default counts as the answer.
    bool GetContactStatusInfo(int, int contact, void* info) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = statuses.find(contact);
        if (it != statuses.end())
            *static_cast<ContactStatus*>(info) = it->second;
        return true;
    }
    // Answers on the calling thread, before returning. The lock is taken and released inside
    // GetContactStatusInfo, so the callback may call back into this object without a deadlock.
    bool RequestContactStatusInfo(int account, int contact, std::function<void(const ContactStatus&)> answer) override
    {
        ContactStatus status;
        GetContactStatusInfo(account, contact, &status);
        answer(status);
        return true;
    }
    // Bytes are kept per account and key. One that was never set returns false and leaves the
    // caller's value alone, which lets a test check the defaults.
    bool GetAccountByte(int account, const CJuxString& key, char* value) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = bytes.find({account, Utf8(key)});
        if (it == bytes.end())
            return false;
        *value = it->second;
        return true;
    }
    void SetAccountByte(int account, const CJuxString& key, const char* value) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        bytes[{account, Utf8(key)}] = *value;
    }
    int GetStatus(int, int* status) override
    {
        *status = accountStatus;
        return 0;
    }
    void GetConnectTime(int, CTime& time) override { time = connectTime; }
    bool InitRootMenu(int, CJuxArray<CMenuItemInfo>* items) override
    {
        for (int i = 0; i < pluginItems; ++i)
            items->Append(CMenuItemInfo(CMenuItemInfo::Item, CJuxString(u"plug-in")));
        return true;
    }
    // This and the requests below only write a line, such as "create 1 Friends", and report
    // success. The contact list itself does not change, so a test that needs the outcome must make
    // that change through the list.
    bool CreateGroup(int a, const CJuxString& n) override { return Note("create " + Num(a) + " " + Utf8(n)); }
    bool RenameGroup(int a, int g, const CJuxString& n) override
    {
        return Note("rename group " + Num(a) + " " + Num(g) + " " + Utf8(n));
    }
    bool DeleteGroup(int a, int g) override { return Note("delete group " + Num(a) + " " + Num(g)); }
    bool RenameContact(int a, int c, const CJuxString& n) override
    {
        return Note("rename contact " + Num(a) + " " + Num(c) + " " + Utf8(n));
    }
    bool MoveContact(int a, int c, int g) override { return Note("move " + Num(a) + " " + Num(c) + " " + Num(g)); }
    bool DeleteContact(int a, int c) override { return Note("delete contact " + Num(a) + " " + Num(c)); }

    std::vector<std::string> TakeRequests()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Hands over the log and leaves it empty in one step under the lock, so the next call
        // returns only newer requests.
        return std::exchange(m_requests, {});
    }

    // The methods read these two maps under m_lock, but a test that writes to them directly takes
    // no lock. Do that while no event is being handled.
    std::map<int, ContactStatus> statuses;
    std::map<std::pair<int, std::string>, char> bytes;
    int accountStatus = 2;
    CTime connectTime{static_cast<DWORD>(1000)};
    int pluginItems = 0;

private:
    static std::string Num(int v) { return std::to_string(v); }
    bool Note(const std::string& text)
    {
        // The mutex is not recursive, so a method that already holds m_lock must not call Note.
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.push_back(text);
        return true;
    }
    std::mutex m_lock;
    std::vector<std::string> m_requests;
};

// Stands in for the chat window and keeps just enough state to answer the control: the open chats,
// the current contact and whether the window is in front. The control's thread and the test's both
// use it, so that state and the log sit behind one lock, while the history switches are atomics
// that need none.
class MessageWindow : public IMessageWindow {
public:
    template <class F>
    auto Locked(F&& f)
    {
        // The result is returned by value, so nothing guarded leaks out by reference. The function
        // passed in must not call Log or Locked, which would take the same lock twice.
        std::lock_guard<std::mutex> lock(m_lock);
        return f();
    }
    bool HasChat(int contact) override { return Locked([&] { return chats.count(contact) > 0; }); }
    // The test's own changes, under the lock the control's reads take.
    void AddChat(int contact) { Locked([&] { return chats.insert(contact), 0; }); }
    void SetCurrent(int contact, bool front)
    {
        Locked([&] {
            current = contact;
            inFront = front;
            return 0;
        });
    }
    int GetCurrentContact() override { return Locked([&] { return current; }); }
    bool IsInFront() override { return Locked([&] { return inFront; }); }
    int OpenChat(int contact, int pending) override
    {
        // Log takes the lock itself, so it runs before the locked insert and not inside it.
        Log("open " + std::to_string(contact) + " " + std::to_string(pending));
        Locked([&] { return chats.insert(contact), 0; });
        return std::min(pending, historyHas.load());
    }
    int AddChatItem(int contact, const ChatMessageItem& item) override
    {
        Log("item " + std::to_string(contact) + " kind " + std::to_string(item.kind) + " image " +
            std::to_string(item.imageId) + " " + Utf8(item.sender) + ": " + Utf8(item.text));
        // The flag is missing from the logged line, so this counter is how a test learns of it.
        unsavedItems += item.unsaved ? 1 : 0;
        return 0;
    }
    void UpdateChat(int contact, bool iconOnly, bool stop) override
    {
        Log("update " + std::to_string(contact) + (iconOnly ? " icon" : "") + (stop ? " stop" : ""));
    }
    void CloseChat(int contact) override
    {
        Log("close " + std::to_string(contact));
        Locked([&] { return chats.erase(contact), 0; });
    }
    void SetMessageAck(int contact, int id, int image) override
    {
        Log("ack " + std::to_string(contact) + " " + std::to_string(id) + " " + std::to_string(image));
    }
    CJuxString GetOwnName() override { return CJuxString(u"me"); }
    bool SaveHistoryMessage(int contact, int direction, unsigned, const CJuxString& text) override
    {
        // A slow disk: what the window shows meanwhile comes first in the log.
        std::this_thread::sleep_for(std::chrono::milliseconds(historyDelayMs.load()));
        // Logged even when historyOn is false: the line shows the attempt, the return value its
        // outcome. The lock is not held during the delay above, so other calls can log in the
        // meantime.
        Log("history " + std::to_string(contact) + (direction ? " out " : " in ") + Utf8(text));
        return historyOn.load();
    }
    bool DeleteHistory(int contact) override
    {
        Log("delete history " + std::to_string(contact));
        return true;
    }
    void ShowHistory(HWND, int contact) override { Log("history dialog " + std::to_string(contact)); }

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_log, {});
    }

    // Guarded by m_lock, like the two fields below. Tests change them through AddChat and
    // SetCurrent once the control is running.
    std::set<int> chats;
    int current = 0;
    bool inFront = false;
    std::atomic<int> historyDelayMs{0};
    // Whether the contact's history holds what is saved.
    std::atomic<bool> historyOn{true};
    // How many saved messages a chat finds in the history at most.
    std::atomic<int> historyHas{1 << 30};
    // Items added as messages the history does not have.
    std::atomic<int> unsavedItems{0};

private:
    void Log(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.push_back(text);
    }
    std::mutex m_lock;
    std::vector<std::string> m_log;
};

// One object serves as both the alerts and the dialogs, so sounds, bubbles and questions land in a
// single log and a test can check their order.
class Alerts : public IClAlerts, public IClDialogs {
public:
    void PlaySound(int sound) override { Log("sound " + std::to_string(sound)); }
    void NotifyMessage(int, int image, int contact, const CJuxString& text) override
    {
        Log("bubble " + std::to_string(contact) + " " + std::to_string(image) + " " + Utf8(text));
    }
    void NotifyContactOnline(int contact) override { Log("online " + std::to_string(contact)); }
    void NotifyContactOffline(int contact) override { Log("offline " + std::to_string(contact)); }
    void RemoveContact(int contact) override { Log("remove " + std::to_string(contact)); }
    void Warn(const CJuxString& text) override { Log("warn " + Utf8(text)); }
    bool AskName(HWND, CJuxString& name) override
    {
        Log("ask " + Utf8(name));
        // With no answer set, this behaves like a cancelled dialog: the name stays as it was and
        // the caller gets false. The log line above holds the name that was proposed, not the
        // answer.
        if (answer.empty())
            return false;
        name = Text(answer);
        return true;
    }
    void ShowAccountOptions(HWND, int account) override { Log("options " + std::to_string(account)); }
    void ShowContactDetails(HWND, int contact) override { Log("details " + std::to_string(contact)); }
    void CopyText(const CJuxString& text) override { Log("copy " + Utf8(text)); }
    void ResetIdleTimer() override {}

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_log, {});
    }
    std::string answer;

private:
    void Log(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.push_back(text);
    }
    std::mutex m_lock;
    std::vector<std::string> m_log;
};

inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The parent has no behaviour of its own. A test that wants to see the control's WM_COMMAND
    // messages swaps in its own procedure through GWLP_WNDPROC.
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ClCtrlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pixels double together with the DPI, so both screens have the same size in unscaled
        // units and a position given through S lands on the same row.
        jux::test::UseHeadlessScreen(CLCTRL_TEST_DPI == 96 ? "240x320@96" : "480x640@192");
        g_HIDPI_LogPixelsX = g_HIDPI_LogPixelsY = CLCTRL_TEST_DPI;
        // SetUp runs for each test, but a window class name can be registered only once per
        // process, so the static keeps the first result.
        static bool registered = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = u"ClCtrlTestParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Refreshes at once: the tests look at each one.
        CContactListCtrl::RefreshIntervalMs = 0;
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        // Each test gets its own folder and never reads settings stored by another.
        char folder[] = "/tmp/jux_clctrl_XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_dir = std::string(folder) + "/";
        m_settingsPath = m_dir + "settings.jux";
        scheme = TestScheme();
        services = std::make_unique<Services::CServicesManager>();
        settings = std::make_unique<CSettingsManager>(*services, Text(m_settingsPath));
        // The settings exist here but the control does not, so options written in BeforeStart are
        // the ones it starts with. ClSettingsTest stores 3 columns this way.
        BeforeStart();
        CProtocolsManager* manager = StartProtocols();
        list = std::make_unique<CContactList>(services.get());
        ContactListCtrlServices deps;
        deps.services = services.get();
        deps.settings = settings.get();
        deps.list = list.get();
        deps.protocols = manager;
        deps.images = &images;
        deps.colors = &scheme;
        deps.messages = &messages;
        deps.alerts = &alerts;
        deps.dialogs = &alerts;
        ctrl = std::make_unique<CContactListCtrl>(deps);
        parent = CreateWindowExW(0, u"ClCtrlTestParent", u"ClCtrlTest", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        RECT client = {};
        GetClientRect(parent, &client);
        ASSERT_TRUE(ctrl->Create(WS_VISIBLE, client, parent));
        SetFocus(ctrl->GetHwnd());
        // Sent only when the list, the protocols manager and the control's window all exist. The
        // Settle below lets the work it starts finish before the test body runs.
        services->SendLoaded();
        Settle();
    }

    void TearDown() override
    {
        // The control goes first because it holds pointers to everything else; the services
        // manager goes last because the others were built on it. This also runs after a failed
        // ASSERT in SetUp, when some of these pointers are still null.
        ctrl.reset();
        if (parent)
            DestroyWindow(parent);
        jux::test::RunUntilIdle();
        list.reset();
        StopProtocols();
        settings.reset();
        services.reset();
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        // The interval is static and outlives the fixture, so the 0 from SetUp or a test's own
        // value must not stay behind.
        CContactListCtrl::RefreshIntervalMs = 50;
    }

    virtual void BeforeStart() {}

    // The protocols manager of the service and the control: the stand-in
    // with accounts 1 alice and 2 bob, unless a test brings the real one.
    virtual CProtocolsManager* StartProtocols()
    {
        protocols = std::make_unique<TestProtocols>(services.get(), Text(m_dir));
        protocols->SetAccount(1, ContactListTest::ProtoA, "alice");
        protocols->SetAccount(2, ContactListTest::ProtoA, "bob");
        return protocols.get();
    }
    // Paired with StartProtocols: a test that overrides one to supply another manager must release
    // it in the other.
    virtual void StopProtocols() { protocols.reset(); }

    // Account alice with groups Friends (ann online, Bea, cid) and Work (dan
    // online, eve), and zed outside the list; added out of order.
    void Fill()
    {
        // The account comes before its groups and the groups before their contacts, with a Settle
        // between, so each entry finds its parent in the tree.
        AddAccount(1);
        friends = Group(1, "Friends");
        work = Group(1, "Work");
        Settle();
        cid = Contact(1, friends, "cid");
        ann = Contact(1, friends, "ann");
        bea = Contact(1, friends, "Bea");
        eve = Contact(1, work, "eve");
        dan = Contact(1, work, "dan");
        zed = Contact(1, 0, "zed");
        Settle();
        SetStatus(ann, 2, 60);
        SetStatus(dan, 3, 61);
        Settle();
        // Clears what the setup itself logged, so a test sees only the effects of its own steps.
        messages.Take();
        alerts.Take();
    }
    int friends = 0, work = 0, ann = 0, bea = 0, cid = 0, dan = 0, eve = 0, zed = 0;

    void WriteByte(const char16_t* key, char value) { settings->WriteByte(GuiGuid, CJuxString(key), &value); }

    // The account reaches both the service and the control.
    void AddAccount(int account)
    {
        // The service hears of the account first, then the control. Each post gets its own
        // argument object, and the last parameter makes the call wait for the handler.
        services->PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(::Protocols::Events::Added),
                            new CEventArgInt(account), nullptr, true);
        services->PostEvent(ctrl->GetQueueId(), ProtocolsGuid, CJuxString(::Protocols::Events::Added),
                            new CEventArgInt(account), nullptr, true);
        Settle();
    }

    int Group(int account, const std::string& name)
    {
        int id = list->AddGroup(static_cast<unsigned>(account));
        list->SetString(id, CJuxString(ContactList::Keys::Alias), Text(name));
        // Announced only after the alias is stored, so a handler that reads the name finds it.
        list->NotifyGroupAdded(id);
        return id;
    }

    int Contact(int account, int group, const std::string& name, int status = 0)
    {
        int id = list->AddContact(static_cast<unsigned>(account), group);
        list->SetString(id, CJuxString(ContactList::Keys::Alias), Text(name));
        list->NotifyContactAdded(id);
        if (status) {
            // The control must have the contact's item before its status arrives. Status 0 sends
            // no change at all.
            Settle();
            SetStatus(id, status);
        }
        return id;
    }

    void SetStatus(int contact, int status, int image = -1)
    {
        ContactStatus s;
        s.status = status;
        // An image of -1 sends a status without pictures. Otherwise there is one place holding one
        // image.
        if (image >= 0) {
            CJuxArray<int> place;
            place.Append(image);
            s.statusImages.Append(place);
        }
        list->NotifyContactStatusChanged(contact, s);
    }

    void Receive(int contact, const std::string& text, int kind = 0, int image = -1)
    {
        MessageRecord message;
        message.contact = contact;
        message.kind = kind;
        message.image = image;
        message.text = Text(text);
        message.secondText = Text("title");
        list->PostMessageReceived(contact, message);
    }

    // Every event so far handled by the service, the control and the window.
    void Settle()
    {
        // Handling an event in one queue can post to the other, so a single pass could leave work
        // behind. The second round picks up what the first one caused, and the GUI messages, such
        // as refresh requests and paints, run last.
        for (int i = 0; i < 2; ++i) {
            services->PostEvent(list->GetQueueId(), CoreGuid, CJuxString(u"Drain"), nullptr, nullptr, true);
            services->PostEvent(ctrl->GetQueueId(), CoreGuid, CJuxString(u"Drain"), nullptr, nullptr, true);
        }
        jux::test::RunUntilIdle();
    }

    // Names of the visible rows of the shown tree, headers in brackets, "*"
    // for the current item.
    std::string Rows()
    {
        std::string out;
        // The control's own thread changes the tree, so the lock covers the whole walk.
        CJuxLock lock(ctrl->TreeLock());
        Describe(ctrl->GetRoot(ctrl->GetMode()), out);
        return out;
    }

    std::string Current()
    {
        CJuxLock lock(ctrl->TreeLock());
        return Name(ctrl->GetCurrentItem());
    }

    static std::string Name(const CCLItem* item)
    {
        if (!item)
            return "-";
        switch (item->GetKind()) {
        case CCLItem::Kind::Account: return "[" + Utf8(static_cast<const CCLAccountItem*>(item)->name) + "]";
        case CCLItem::Kind::Group: return "<" + Utf8(static_cast<const CCLGroupItem*>(item)->name) + ">";
        // Status groups are shown by id: in the tests {0} holds online contacts, {1} offline ones
        // and {2} those not in the list.
        case CCLItem::Kind::StatusGroup: return "{" + std::to_string(item->GetId()) + "}";
        case CCLItem::Kind::Contact: return Utf8(static_cast<const CCLContactItem*>(item)->alias);
        default: return "root";
        }
    }

    void Describe(const CCLItem* item, std::string& out)
    {
        if (!item)
            return;
        for (const CCLItem* c = item->firstChild; c; c = c->next) {
            // A hidden item takes its whole subtree with it, while a closed one is still named and
            // only its children are left out. With Friends closed the result reads "[alice]
            // <Friends>* <Work> dan eve".
            if (!c->IsVisible())
                continue;
            if (!out.empty())
                out += " ";
            out += Name(c) + (c->selected ? "*" : "");
            if (c->IsOpen())
                Describe(c, out);
        }
    }

    POINT Screen(int x, int y)
    {
        POINT p = {x, y};
        ClientToScreen(ctrl->GetHwnd(), &p);
        return p;
    }

    COLORREF Pixel(int x, int y)
    {
        POINT p = Screen(x, y);
        uint32_t argb = jux::test::ReadPixel(p.x, p.y);
        // The screen gives ARGB with red in the high byte, while COLORREF keeps red in the low
        // one: 0xFF102030 becomes RGB(0x10, 0x20, 0x30).
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }

    void Repaint()
    {
        InvalidateRect(ctrl->GetHwnd(), nullptr, FALSE);
        jux::test::RunUntilIdle();
    }

    // Whether some pixel of the client row band [top, bottom) has the colour.
    bool RowHas(int top, int bottom, COLORREF color, int left = 0, int right = -1, int tolerance = 0)
    {
        RECT client = {};
        GetClientRect(ctrl->GetHwnd(), &client);
        // A negative right edge stands for the full client width. An empty band finds nothing and
        // returns false.
        if (right < 0)
            right = client.right;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                COLORREF p = Pixel(x, y);
                // Each channel is compared on its own: with a tolerance of 2, a red of 200 matches
                // 198 to 202.
                if (std::abs(GetRValue(p) - GetRValue(color)) <= tolerance &&
                    std::abs(GetGValue(p) - GetGValue(color)) <= tolerance &&
                    std::abs(GetBValue(p) - GetBValue(color)) <= tolerance)
                    return true;
            }
        }
        return false;
    }

    // Adding 48, half the divisor, rounds to the nearest pixel: at 96 DPI 18 stays 18, at 192 it
    // becomes 36.
    int S(int v) const { return (CLCTRL_TEST_DPI * v + 48) / 96; }

    // The control gets the addresses of these four objects. They are declared before ctrl, so they
    // also outlive it when the fixture is destroyed.
    ColorScheme scheme;
    BoxImages images;
    MessageWindow messages;
    Alerts alerts;
    std::unique_ptr<Services::CServicesManager> services;
    std::unique_ptr<CSettingsManager> settings;
    std::unique_ptr<TestProtocols> protocols;
    std::unique_ptr<CContactList> list;
    std::unique_ptr<CContactListCtrl> ctrl;
    HWND parent = nullptr;

private:
    std::string m_dir;
    std::string m_settingsPath;
};

}  // namespace ClCtrlTest
