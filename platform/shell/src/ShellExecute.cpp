// Links open with the desktop's opener, started without a shell and given the
// link as its only argument. Only web and mail links are passed on.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "shellapi.h"
#include "winnls.h"

namespace {

// UTF-8 of a UTF-16 text; false on an unpaired surrogate.
bool ToUtf8(const WCHAR* text, std::string& out) {
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return false;
    }
    out.assign(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), n, nullptr, nullptr) != n) {
        return false;
    }
    out.pop_back();  // the terminator
    return true;
}

bool StartsWithNoCase(const std::u16string& s, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = s[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(prefix[i])) return false;
    }
    return true;
}

// A link that may be handed to the opener: web or mail, something after the
// scheme, no control characters (C0, DEL, C1) and a bounded length.
bool IsOpenableLink(const std::u16string& url) {
    size_t schemeLen;
    if (StartsWithNoCase(url, "http://")) schemeLen = 7;
    else if (StartsWithNoCase(url, "https://")) schemeLen = 8;
    else if (StartsWithNoCase(url, "mailto:")) schemeLen = 7;
    else return false;
    if (url.size() <= schemeLen || url.size() > 4096) {
        return false;
    }
    for (char16_t c : url) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    }
    return true;
}

bool IsOpenVerb(LPCWSTR verb) {
    return !verb || !*verb || std::u16string(verb) == u"open";
}

// Starts the opener detached (a middle child exits at once, so no zombie is
// left). False when it could not be started: no such program on this system.
bool StartOpener(const std::string& url) {
    const char* env = std::getenv("JUX_URL_OPENER");
    std::string opener = env && *env ? env : "xdg-open";
    // The opener's start closes the pipe; a failed one writes to it first.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) {
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        close(started[0]);
        close(started[1]);
        return false;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            // An ignored signal stays ignored across exec: the opener and the
            // browser it starts get the default, not the program's own.
            signal(SIGPIPE, SIG_DFL);
            char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
            execvp(argv[0], argv);
            const char failed = 1;
            (void)!write(started[1], &failed, 1);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(started[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    char failed = 0;
    ssize_t got;
    while ((got = read(started[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    close(started[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    if (!info || !info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    std::u16string url(info->lpFile);
    std::string utf8;
    if (!IsOpenVerb(info->lpVerb) || !IsOpenableLink(url) || !ToUtf8(info->lpFile, utf8)) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_ACCESSDENIED));
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!StartOpener(utf8)) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_NOASSOC));
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
    return TRUE;
}
