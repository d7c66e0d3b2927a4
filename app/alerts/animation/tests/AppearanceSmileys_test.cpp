// The appearance manager's current smiley set: loaded from the chosen
// folder, replaced on a change after the animations stop and the message
// window lets go, empty in text mode.
#include "AnimationTestSupport.h"

#include <string>
#include <vector>

#include "AppearanceMessages.h"
#include "CAppearanceManager.h"

using namespace AlertsTest;

namespace {

// One log for the stop hook and the window procedure, so that the order between the two can be
// compared as well.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Records the message's wParam. In the steps below a change of folder logs 0 and then 1, entering
// text mode only 0, and leaving it only 1.
LRESULT MessageWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SMILIES_CHANGED)
        Log().push_back("changed " + std::to_string(wParam));
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

TEST(AppearanceSmileys, CurrentSetFollowsTheSettings)
{
    jux::test::UseHeadlessScreen("480x640@192");
    WNDCLASSW wc{};
    wc.lpfnWndProc = MessageWindowProc;
    wc.lpszClassName = u"SmileysTestMessageWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    ProgramFolder dir;
    const std::vector<uint8_t> gif = MakeGif(8, 8, {{0, 0, 8, 8, 1}});
    dir.Write("Smilies/Jux PDA smilies/_define.ini", std::string(":-)\n;-)\n"));
    dir.WriteSmiley("Jux PDA smilies", "a.gif", gif);
    dir.WriteSmiley("Jux PDA smilies", "b.gif", gif);
    dir.Write("Smilies/Cats/_define.ini", std::string("=^.^=\n"));
    dir.WriteSmiley("Cats", "cat.gif", gif);
    const CJuxString programDir = dir.Dir();

    AppearanceManagerHooks hooks;
    hooks.stopAnimations = [] { Log().push_back("stop"); };
    CAppearanceManager manager(nullptr, &programDir, hooks);
    manager.SetMessageWindow(window);
    ASSERT_EQ(manager.GetSmileySet()->Count(), 2);

    // The steps build on each other, each starting from the settings the one before left. The
    // third expects no stop, because text mode had already emptied the set; the last names a
    // folder that was never written and gets the two smileys of the default one.
    struct Step {
        const char* smileys;
        int text;
        std::vector<std::string> log;
        int count;
    } steps[] = {
        {"Cats", 0, {"stop", "changed 0", "changed 1"}, 1},
        {"Cats", 1, {"stop", "changed 0"}, 0},
        {"Jux PDA smilies", 0, {"changed 1"}, 2},
        {"Dogs", 0, {"stop", "changed 0", "changed 1"}, 2},  // missing: the default set
    };
    for (const Step& step : steps) {
        // Drops what earlier steps logged, so each comparison sees one change alone.
        Log().clear();
        AppearanceSettings s = manager.GetSettings();
        s.smileys = Wide(step.smileys);
        s.textSmileys = step.text;
        manager.ApplySettings(s);
        // No messages are run before the comparison, so the notices have to arrive within
        // ApplySettings.
        EXPECT_EQ(Log(), step.log) << step.smileys;
        // Text mode, too, must give a set, one with a count of 0 and not null.
        ASSERT_NE(manager.GetSmileySet(), nullptr);
        EXPECT_EQ(manager.GetSmileySet()->Count(), step.count) << step.smileys;
    }
    DestroyWindow(window);
}
