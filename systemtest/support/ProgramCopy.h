// A copy of the real program in a program folder of its own, run by the
// driver process and steered by text commands (see CProgramDriver.h).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class ProgramCopy {
public:
    // A fresh folder with what the build ships beside the program.
    ProgramCopy();
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    const std::string& Folder() const { return m_folder; }
    // Sound the copy plays, as SDL's disk audio driver writes it.
    std::string AudioFile() const { return m_folder + "audio.raw"; }

    // Starts the driver with these variables besides the inherited ones
    // ("NAME=value"; "NAME=" removes one) and the program in it.
    bool Launch(const std::vector<std::string>& environment);
    // The reply's payload; "err ..." when the command failed or the driver
    // did not answer in time.
    std::string Ask(const std::string& command, int ms = 20000);
    // Asks again until done(payload) holds; the last payload in *last.
    bool Until(const std::string& command, const std::function<bool(const std::string&)>& done, int ms = 20000,
               std::string* last = nullptr);
    // Starts the program in the driver and waits for its main window; with
    // preferences, they open at start when there is no account.
    bool StartProgram(bool preferences = false, int ms = 60000);
    // Quits through the program's own shut-down; true when the driver ended.
    bool Quit();
    void Kill();
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Private (anonymous) memory of the driver in kB, -1 when unknown.
    long PrivateKb() const;
    // Files in the copy's history folder.
    int HistoryFiles() const;

private:
    bool Wait(int ms);
    void ClosePipes();

    std::string m_folder;
    pid_t m_pid = -1;
    int m_commands = -1;
    int m_replies = -1;
    std::string m_input;
};

// The text of a file, empty when missing.
std::string ReadWholeFile(const std::string& path);
