// The preferences and message-window sheets, driven by a dialog script.
#pragma once

#include <functional>

#include "CMsgSettingsSheet.h"
#include "CPreferencesSheet.h"
#include "DialogTestSupport.h"

class TestPrefs : public dialogtest::Scripted<CPreferencesSheet, TestPrefs> {
public:
    using Scripted::Scripted;
};

class TestMsgSheet : public dialogtest::Scripted<CMsgSettingsSheet, TestMsgSheet> {
public:
    using Scripted::Scripted;
};

// Opens the tabbed dialog made with those arguments, runs `inside` on it from
// its own loop once its pages are up, then cancels it; false when it did not
// show.
template <class Sheet, class... Args>
bool InsideSheet(const std::function<void(Sheet&)>& inside, Args... args)
{
    struct Opened : dialogtest::Scripted<Sheet, Opened> {
        using dialogtest::Scripted<Sheet, Opened>::Scripted;
    };
    bool shown = false;
    Opened sheet(args...);
    sheet.script = [&](Opened& s) {
        shown = true;
        inside(s);
        s.Command(IDCANCEL);
    };
    sheet.DoModal();
    return shown;
}
