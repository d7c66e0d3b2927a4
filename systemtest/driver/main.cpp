// The driver process: the real program in a folder of its own (argv[1]),
// steered by commands read from descriptor 3, one reply each written to
// descriptor 4. JUX_HEADLESS=1 runs it on the memory-only screen, otherwise
// in the SDL back end.
//
// Commands are read by a thread timer, so they keep coming while a modal
// dialog or menu runs its own loop on the GUI thread. Commands that may
// start such a loop (start, taps, keys, typing) are answered before they run.
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

#include "CProgramDriver.h"
#include "jux/TestScreen.h"

namespace {

constexpr int kCommands = 3;
constexpr int kReplies = 4;

CProgramDriver* g_driver = nullptr;
std::string g_input;
bool g_gone = false;  // the steering process closed its end

bool WriteAll(const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = write(kReplies, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void ReadCommands(HWND, UINT, UINT_PTR, DWORD)
{
    pollfd wait{kCommands, POLLIN, 0};
    while (!g_gone && poll(&wait, 1, 0) > 0) {
        char buffer[4096];
        ssize_t got = read(kCommands, buffer, sizeof buffer);
        if (got <= 0) {
            g_gone = true;
            break;
        }
        g_input.append(buffer, static_cast<size_t>(got));
    }
    size_t end;
    while (!g_driver->Done() && (end = g_input.find('\n')) != std::string::npos) {
        std::string line = g_input.substr(0, end);
        g_input.erase(0, end + 1);
        if (g_driver->AnswersFirst(line)) {
            g_gone = g_gone || !WriteAll("ok\n");
            std::string result = g_driver->Execute(line);
            if (result.rfind("err", 0) == 0)
                std::fprintf(stderr, "driver: %s: %s\n", line.c_str(), result.c_str());
        } else {
            g_gone = g_gone || !WriteAll(g_driver->Execute(line) + "\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder/>\n", argv[0]);
        return 2;
    }
    mallopt(M_ARENA_MAX, 2);  // as the program's own entry does
    const char* headless = std::getenv("JUX_HEADLESS");
    if (headless && std::string(headless) == "1")
        jux::test::UseHeadlessScreen(std::getenv("JUX_SCREEN") ? std::getenv("JUX_SCREEN") : "240x320@96");

    CProgramDriver driver(argv[1]);
    g_driver = &driver;
    SetTimer(nullptr, 0, 5, &ReadCommands);
    while (!driver.Done() && !g_gone)
        jux::test::RunFor(50);
    return 0;
}
