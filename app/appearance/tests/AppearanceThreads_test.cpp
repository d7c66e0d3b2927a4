// Account threads register, draw and release pictures and read texts while
// the GUI thread draws, changes the skin and switches the language.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <jux/TestScreen.h>

#include "AppearanceTestSupport.h"
#include "CAppearanceManager.h"
#include "CServicesManager.h"
#include "SkinImages.h"

using namespace AppearanceTest;

// The workers only count mismatches in atomics; the main thread checks the totals after joining
// them.
TEST(AppearanceThreads, AccountThreadsUseTheImageTableAndPackWhileTheGuiChangesThem)
{
    jux::test::UseHeadlessScreen("240x320@96");
    ProgramFolder folder;
    folder.AddSkin("Jux PDA skin", 0);
    folder.AddSkin("Night", 0);
    folder.MakeDir("Protos/Alpha");
    for (const char* skin : {"Jux PDA skin", "Night"}) {
        ASSERT_TRUE(RunCommand("convert -size 8x8 xc:'rgba(0,0,255,0.5)' PNG32:'" + folder.Path() + "Skins/" + skin +
                               "/jux_status_online.png'"));
    }
    // All four pictures are the same opaque red, so the pixel check holds whichever file a thread
    // has drawn.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(RunCommand("convert -size 8x8 xc:red PNG32:" + folder.Path() + "Protos/Alpha/p" +
                               std::to_string(i) + ".png"));
    }

    const JUX_GUID alpha = {0xA1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    AppearanceManagerHooks hooks;
    const std::string protos = folder.Path() + "Protos/Alpha/";
    // The folder is captured by value, so the hook does not depend on the local string. It answers
    // every GUID with the same plug-in.
    hooks.findProtocol = [protos](const JUX_GUID&, CJuxString& name, CJuxString& path) {
        name = u"Alpha";
        path = Wide(protos);
        return true;
    };
    Services::CServicesManager services;
    const CJuxString dir = folder.Dir();
    CAppearanceManager manager(&services, &dir, hooks);
    CImageService* service = &manager;

    std::atomic<bool> stop{false};
    std::atomic<int> badTexts{0};
    std::atomic<int> badPixels{0};
    std::vector<std::thread> accounts;
    for (int t = 0; t < 4; ++t) {
        accounts.emplace_back([&, t] {
            Canvas canvas(8, 8, RGB(255, 255, 255));
            // Each thread does at least 150 rounds and then goes on until stop is set. The break
            // below caps it at 2002 rounds, so a slow GUI loop cannot keep it running endlessly.
            for (int round = 0; round < 150 || !stop; ++round) {
                // The offset t spreads the threads over the files: in round 0 they take p0 to p3,
                // and in round 1 thread 3 wraps round to p0. Threads therefore register and
                // release the same entries as others.
                const std::string file = "p" + std::to_string((round + t) % 4) + ".png";
                const int index = service->AddImage(alpha, Wide(file));
                service->DrawImage(static_cast<unsigned>(index), canvas.Dc(), 0, 0, 8, 8, true, 255);
                if (canvas.Rgb(4, 4) != 0xFF0000u)
                    ++badPixels;
                // Pairs with the AddImage above; the zero reference counts expected at the end
                // depend on it.
                service->ReleaseImage(static_cast<unsigned>(index));
                CJuxString text;
                // Either language is accepted, since a switch may land just before or after the
                // read. A GetString that returns false is not counted.
                if (manager.GetString(2, text) && Utf8(text) != "Online" && Utf8(text) != "В сети")
                    ++badTexts;
                const std::string language = Utf8(manager.GetLanguage());
                if (language != "English" && language != "Russian")
                    ++badTexts;
                if (round > 2000)
                    break;
            }
        });
    }

    Canvas canvas(8, 8, RGB(0, 0, 0));
    for (int round = 0; round < 60; ++round) {
        AppearanceSettings s = manager.GetSettings();
        // Skin alternates every round and English comes every third, so six rounds cover all four
        // pairs: round 0 is the PDA skin in English, round 3 is Night in English.
        s.skin = round % 2 ? u"Night" : u"Jux PDA skin";
        s.language = round % 3 ? u"Russian" : u"English";
        manager.ApplySettings(s);
        manager.DrawImage(SkinImage::StatusOnline, canvas.Dc(), 0, 0, 8, 8, true, 255);
        manager.GetBackgroundBrush(0);
    }
    // Must come before the joins, or the threads would run on to their cap.
    stop = true;
    for (std::thread& account : accounts)
        account.join();
    EXPECT_EQ(badTexts, 0);
    EXPECT_EQ(badPixels, 0);
    // At least 600 AddImage calls for four distinct files must leave just four new entries, which
    // stay in the table after their references drop to zero.
    EXPECT_EQ(manager.GetImageTable().GetCount(), SkinImage::Count + 4u);
    for (unsigned i = SkinImage::FirstPluginImage; i < SkinImage::Count + 4u; ++i)
        EXPECT_EQ(manager.GetImageTable().GetReferences(i), 0);
}
