// The real program run by a driver process, which another process steers
// through text commands: one line in, one line back. The commands act as a
// user does (taps, typed text, keys) or read what the user would see (tabs,
// chat logs, bubbles, the LED, history files).
//
// Threads: everything runs on the driver's GUI thread, between turns of the
// program's message loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CJuxString.h"

class ProgramRun;
class CProgram;

class CProgramDriver {
public:
    explicit CProgramDriver(std::string programDir);
    ~CProgramDriver();

    // "ok[ payload]" or "err reason"; done() turns true after "quit".
    std::string Execute(const std::string& line);
    bool Done() const { return m_done; }
    // Commands that may open a modal loop are answered before they run; the
    // steering side looks at their effect afterwards.
    bool AnswersFirst(const std::string& line) const;

private:
    using Args = std::vector<std::string>;
    std::string Start(bool preferences);
    std::string AddAccount(const Args& args);
    std::string SetStatus(const Args& args);
    std::string Accounts();
    std::string Contacts();
    std::string Count();
    std::string Shown();
    std::string Open(const std::string& name);
    std::string Say(const std::string& name, const std::string& text);
    std::string Chat(const std::string& name);
    std::string Tabs();
    std::string Pending();
    std::string Alerts();
    std::string History(const std::string& name);
    std::string Screenshot(const std::string& path);
    std::string Tap(const Args& args);
    std::string DoubleTap(const std::string& name);
    std::string ContactMenu(const std::string& name, const std::string& entry);
    std::string State();
    // The user's controls in whatever window is in front: a button by its
    // text, the edit box right of a label, the check box left of a label, a
    // tab of a tabbed sheet, a soft key or the title bar's OK.
    std::string Button(const std::string& text);
    std::string Field(const std::string& label, const std::string& text);
    std::string Check(const std::string& label, bool on);
    std::string Tab(int index);
    std::string Key(const std::string& name);
    std::string Windows();
    std::string Front();
    std::string Quit();

    CProgram& Program();
    // The contact whose "Account name" is name (0: none).
    int FindContact(const std::string& name);
    std::string ContactName(int contact);

    std::string m_dir;
    std::unique_ptr<ProgramRun> m_run;
    bool m_done = false;
    bool m_quiet = false;  // the update check is off
};

// Lines carry text with "\n" and "\\" escaped.
std::string EscapeLine(const std::string& text);
std::string UnescapeLine(const std::string& text);
