// The fixture of the session tests: the program's services (bus, settings,
// network, contact list), one Vup account with settings in a map and a clock
// the test moves, and the scripted OSCAR server, one per test program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CMessageEventArg.h"
#include "NotingNetwork.h"
#include "CScriptedOscarServer.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ContactListEvents.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"
#include "CVupPlugin.h"
#include "CapabilityMap.h"
#include "VupAccount.h"
#include "VupTestSupport.h"
#include "MessageRecorder.h"

using namespace VupTest;
using Names = std::vector<std::string>;

namespace {

// The account number that the list, the settings and the VupAccount all get, so they speak of one
// account.
inline constexpr int kAccount = 1;

}  // namespace

// The server is shared by the suite, while the services, settings, clock and account are built
// anew for each test, so nothing a test stores reaches the next one. Requests go to the account as
// events and its answers come back through the ManagerRecorder.
class VupSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new CScriptedOscarServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // The order matters: the services come first because the others are built on them, and the
    // recorder must have its queue before the account is given that queue's id. The settings are
    // filled in before Create is sent.
    void SetUp() override
    {
        ASSERT_TRUE(server->IsListening());
        server->Reset();
        CScriptedOscarServer::Account known;
        known.password = "secret";
        server->SetAccount("10001", known);

        services = std::make_unique<Services::CServicesManager>();
        // mkdtemp writes the final name over the X's in place, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/jux_vup_session_XXXXXX";
        settingsFolder = mkdtemp(folder);
        store = std::make_unique<CSettingsManager>(*services, Text(settingsFolder + "/settings.dat"));
        network = std::make_unique<NotingNetwork>(*services);
        list = std::make_unique<CContactList>(services.get());
        services->SendLoaded();
        services->PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(Protocols::Events::Added),
                            new CEventArgInt(kAccount), nullptr, true);
        messages = std::make_unique<MessageRecorder>(*services);
        manager = std::make_unique<ManagerRecorder>(*services);

        settings.SetString(kAccount, Text("Account name"), Text("10001"));
        CVupAccountSettings(settings, kAccount).SetPassword(Text("secret"));
        settings.SetString(kAccount, Text("Server name"), Text("127.0.0.1"));
        // The port is known only at run time, from the listening server.
        settings.SetWord(kAccount, Text("Server port"), static_cast<WORD>(server->Port()));
        settings.SetByte(kAccount, Text("Move servers"), 0);

        VupAccountEnv env;
        env.services = services.get();
        env.settings = &settings;
        env.clock = &clock;
        account = std::make_unique<VupAccount>(kAccount, manager->QueueId(), env);
        ASSERT_NE(account->GetQueueId(), 0);
        Request(Protocols::Events::Create);
    }

    // Takes things down in the reverse order of use. The account handles Destroy while its queue
    // still exists, the recorder's destructor needs the services to destroy its queue, and the
    // folder goes after the store that was given a file in it.
    void TearDown() override
    {
        Request(Protocols::Events::Destroy);
        account.reset();
        manager.reset();
        messages.reset();
        list.reset();
        network.reset();
        store.reset();
        services.reset();
        std::filesystem::remove_all(settingsFolder);
    }

    int Request(const char16_t* name, CEventArg* first = nullptr, CEventArg* second = nullptr)
    {
        return services->PostEvent(account->GetQueueId(), ProtocolsGuid, CJuxString(name), first, second, true);
    }
    void SetStatus(int status) { Request(Protocols::Events::SetStatus, new CEventArgInt(status)); }
    // Clears the recorder first, since WaitFor also matches old lines: a "Status changed 2" from
    // an earlier login would end the wait at once.
    void GoOnline()
    {
        manager->Clear();
        SetStatus(2);
        ASSERT_TRUE(manager->WaitFor("Status changed 2"))
            << ::testing::PrintToString(server->FrameNames()) << ::testing::PrintToString(manager->Events());
    }
    // Frame names of one connection (1 is the first accepted).
    Names NamesOf(int connection)
    {
        Names names;
        for (const auto& frame : server->Frames()) {
            if (frame.connection == connection)
                names.push_back(frame.Name());
        }
        return names;
    }
    // Waits for the clock's sleepers, then moves it.
    void Advance(int ms, int sleepers = 1)
    {
        // FakeClock::Sleep counts from the time at which it is entered. Moving the clock before
        // the account's thread sleeps would be lost: with a sleep of 10000, an advance of 10000
        // made too early leaves it due at 20000.
        ASSERT_TRUE(WaitUntil([&] { return clock.Sleepers() >= sleepers; }));
        clock.Advance(ms);
    }

    // Waits for the reconnect's own sleep (the keep-alive may still be
    // leaving its own), then moves time on.
    void AdvanceReconnect(int ms = VupAccount::ReconnectDelayMs)
    {
        ASSERT_TRUE(WaitUntil([&] { return clock.Sleepers(VupAccount::ReconnectDelayMs) >= 1; }));
        clock.Advance(ms);
    }

    static CScriptedOscarServer* server;
    // The account gets plain pointers to the clock and the settings. Both are declared before it,
    // so they outlive it even without TearDown.
    FakeClock clock;
    MemorySettings settings;
    std::unique_ptr<Services::CServicesManager> services;
    std::string settingsFolder;
    std::unique_ptr<CSettingsManager> store;
    std::unique_ptr<NotingNetwork> network;
    std::unique_ptr<CContactList> list;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<ManagerRecorder> manager;
    std::unique_ptr<VupAccount> account;
};

// inline allows this definition to stand in a header that several source files include.
inline CScriptedOscarServer* VupSession::server = nullptr;

