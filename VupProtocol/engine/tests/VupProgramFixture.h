// The real program, headless, in a temporary folder with the Vup plug-in, and
// the scripted OSCAR server its Vup accounts log in to.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "CProgram.h"
#include "CProtocolsManager.h"
#include "CScriptedOscarServer.h"
#include "CSettingsManager.h"
#include "CStatusToolbar.h"
#include "ProgramTestSupport.h"
#include "ServiceGuids.h"
#include "VupProgramAccount.h"
#include "jux/TestScreen.h"

namespace fs = std::filesystem;

#ifndef VUP_SCREEN_MODE
// Used only when the build sets no mode. The text also becomes part of a screenshot's file name.
#define VUP_SCREEN_MODE "240x320@96"
#endif

class VupProgramTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite makes a program.
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        jux::test::UseHeadlessScreen(VUP_SCREEN_MODE);
    }

    void SetUp() override
    {
        // The plug-in has to be in the folder before Start runs the program there.
        fs::copy(fs::path(JUX_TEST_PROGRAM_FOLDER) / "Protos/Vup", fs::path(folder.Path()) / "Protos/Vup",
                 fs::copy_options::recursive);
        CScriptedOscarServer::Account account;
        account.password = "secret";
        account.list = {{"Friends", 1, 0, 1, {}}, {"20002", 1, 1001, 0, {{0x0131, OscarServerFrames::Text("Bob")}}}};
        server.SetAccount("10001", account);
    }

    // Not part of SetUp, so that a test can prepare the server first, or close the program and
    // start it again on the same folder to see what was saved.
    void Start()
    {
        run = std::make_unique<ProgramRun>(folder);
        ASSERT_TRUE(run->Start());
        int now = static_cast<int>(time(nullptr));
        Program().Settings()->WriteDword(CoreGuid, CJuxString(u"VerCheckTime"), &now);
    }

    // Needs a run made by Start. Pointers got through it belong to that run, so fetch them again
    // after a restart.
    CProgram& Program() { return run->Program(); }

    // The account's settings as the options pages store them.
    void Configure(int account, const char16_t* name = u"10001")
    {
        ConfigureScriptedVupAccount(*Program().Protocols(), account, server.Port(), name);
    }

    bool ToolbarShows(int account, int status, const std::string& text)
    {
        AccountStatusInfo info;
        // False also when the toolbar has no status for the account; number and text must both
        // match, such as 11 with "Away".
        return Program().StatusToolbar().GetStatus(account, info) && info.status == status && Utf8(info.text) == text;
    }

    // Members go in reverse order: the program first, then its folder, then the server.
    CScriptedOscarServer server;
    TempProgramFolder folder;
    std::unique_ptr<ProgramRun> run;
};
