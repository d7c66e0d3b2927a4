/*
 * Runs the driver as a child process in a temporary folder and talks to it over two pipes. Launch
 * must come first; Ask then writes one command line and waits for one reply line, and Until
 * repeats Ask until a condition holds. Wait collects the ended child, clears m_pid and closes the
 * pipes, so m_pid above zero means a driver still has to be reaped.
 */
#include "ProgramCopy.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point end)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as waiting without limit.
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramCopy::ProgramCopy()
{
    char pattern[] = "/tmp/jux_system_XXXXXX";
    // mkdtemp fills in the X's in place, so pattern must be a writable array; the slash lets paths
    // be built by plain appending.
    m_folder = std::string(mkdtemp(pattern)) + "/";
    const fs::path built(JUX_PROGRAM_FOLDER);
    for (const char* shipped : {"Protos", "Langs", "Skins", "Smilies", "Sounds"}) {
        if (fs::exists(built / shipped))
            fs::copy(built / shipped, m_folder + shipped, fs::copy_options::recursive);
    }
    // The protocols manager's test plug-in is not a user's.
    std::error_code ignored;
    fs::remove_all(m_folder + "Protos/Alpha", ignored);
}

ProgramCopy::~ProgramCopy()
{
    // The driver has to be gone before its folder is removed, or it could still write there.
    Kill();
    if (!std::getenv("JUX_KEEP_FOLDERS")) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
}

bool ProgramCopy::Launch(const std::vector<std::string>& environment)
{
    if (m_pid > 0)
        return false;
    signal(SIGPIPE, SIG_IGN);  // a driver that ended is seen in the replies
    int commands[2];
    int replies[2];
    if (pipe2(commands, O_CLOEXEC) != 0)
        return false;
    if (pipe2(replies, O_CLOEXEC) != 0) {
        close(commands[0]);
        close(commands[1]);
        return false;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        // The compared part includes the '=', so "A=1" replaces "A=0" but leaves "AB=0" alone.
        // Each given entry must contain an '='.
        for (const std::string& mine : environment)
            replaced = replaced || entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    for (const std::string& mine : environment) {
        if (mine.back() != '=')
            env.push_back(mine);
    }
    std::vector<char*> envp;
    // envp points into the strings of env, which must stay unchanged until the spawn.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
    posix_spawn_file_actions_adddup2(&actions, replies[1], 4);
    std::string driver = JUX_DRIVER;
    char* argv[] = {driver.data(), m_folder.data(), nullptr};
    int failed = posix_spawn(&m_pid, driver.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(commands[0]);
    // While the parent kept this write end open, read would not report that the driver ended.
    close(replies[1]);
    m_commands = commands[1];
    m_replies = replies[0];
    m_input.clear();
    if (failed) {
        m_pid = -1;
        ClosePipes();
        return false;
    }
    return true;
}

std::string ProgramCopy::Ask(const std::string& command, int ms)
{
    if (m_pid <= 0)
        return "err not running";
    std::string line = command + "\n";
    if (write(m_commands, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return "err the driver is gone";
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    size_t at;
    // A reply may arrive in pieces; one deadline covers them all, and bytes after the newline stay
    // in m_input for the next call.
    while ((at = m_input.find('\n')) == std::string::npos) {
        pollfd wait{m_replies, POLLIN, 0};
        if (poll(&wait, 1, MsLeft(end)) <= 0)
            return "err no answer to " + command;
        char buffer[65536];
        ssize_t got = read(m_replies, buffer, sizeof buffer);
        if (got <= 0)
            return "err the driver ended";
        m_input.append(buffer, static_cast<size_t>(got));
    }
    std::string reply = m_input.substr(0, at);
    m_input.erase(0, at + 1);
    if (reply == "ok")
        return "";
    if (reply.rfind("ok ", 0) == 0) {
        std::string payload;
        for (size_t i = 3; i < reply.size(); ++i) {
            // An escaped n becomes a newline and a doubled backslash becomes one; a single
            // backslash at the very end is kept.
            if (reply[i] == '\\' && i + 1 < reply.size()) {
                char next = reply[++i];
                payload += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
            } else {
                payload += reply[i];
            }
        }
        return payload;
    }
    return reply.rfind("err", 0) == 0 ? reply : "err " + reply;
}

bool ProgramCopy::Until(const std::string& command, const std::function<bool(const std::string&)>& done, int ms,
                        std::string* last)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // With 200 ms left the command still gets 1000 ms, so the last try can end after the
        // deadline.
        std::string payload = Ask(command, std::max(MsLeft(end), 1000));
        if (last)
            *last = payload;
        if (payload.rfind("err", 0) != 0 && done(payload))
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool ProgramCopy::StartProgram(bool preferences, int ms)
{
    // The driver answers start before running it, so an empty reply only means the command was
    // accepted; polling the state shows the result. Each of the two steps has ms to itself.
    return Ask(preferences ? "start prefs" : "start", ms) == "" && Until("state", [](const std::string& state) { return state == "running"; }, ms);
}

bool ProgramCopy::Quit()
{
    if (m_pid <= 0)
        return false;
    bool answered = Ask("quit", 30000).rfind("err", 0) != 0;
    // Even when quit goes unanswered, the driver gets up to 30 seconds to end before it is killed.
    bool ended = Wait(30000);
    if (!ended)
        Kill();
    return answered && ended;
}

void ProgramCopy::Kill()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        Wait(10000);
    }
}

bool ProgramCopy::Wait(int ms)
{
    // Counts sleeps, not clock time: with ms at 20 the child is checked at 0, 10 and 20.
    for (int waited = 0; m_pid > 0; waited += 10) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            ClosePipes();
            return true;
        }
        if (waited >= ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ProgramCopy::ClosePipes()
{
    if (m_commands >= 0)
        close(m_commands);
    if (m_replies >= 0)
        close(m_replies);
    m_commands = m_replies = -1;
}

long ProgramCopy::PrivateKb() const
{
    if (m_pid <= 0)
        return -1;
    std::string text = ReadWholeFile("/proc/" + std::to_string(m_pid) + "/smaps_rollup");
    // The newline ties the match to the start of a line; the 11 characters skipped below are that
    // newline and "Anonymous:".
    size_t at = text.find("\nAnonymous:");
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + 11, nullptr, 10);
}

int ProgramCopy::HistoryFiles() const
{
    std::error_code error;
    int count = 0;
    // Without a History folder the iterator sets error and the count stays 0.
    for (auto it = std::filesystem::directory_iterator(m_folder + "History", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}
