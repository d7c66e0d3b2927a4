// The driver process: the real program in a folder of its own (argv[1]),
// steered by commands read from descriptor 3, one reply each written to
// descriptor 4. JUX_HEADLESS=1 runs it on the memory-only screen, otherwise
// in the SDL back end.
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CProgramDriver.h"
#include "jux/TestScreen.h"

namespace {

constexpr int kCommands = 3;
constexpr int kReplies = 4;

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
    std::string input;
    while (!driver.Done()) {
        pollfd wait{kCommands, POLLIN, 0};
        if (poll(&wait, 1, 0) > 0) {
            char buffer[4096];
            ssize_t got = read(kCommands, buffer, sizeof buffer);
            if (got <= 0)
                break;  // the steering process is gone
            input.append(buffer, static_cast<size_t>(got));
        }
        size_t end;
        while (!driver.Done() && (end = input.find('\n')) != std::string::npos) {
            std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            if (!WriteAll(driver.Execute(line) + "\n"))
                return 1;
        }
        if (!driver.Done())
            driver.Idle();
    }
    return 0;
}
