#include "SoundDeviceErrors.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace jux::media {

namespace {

bool Debugging() { return std::getenv("JUX_DEBUG") != nullptr; }

// The ALSA library's error handler type, as its header declares it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

extern "C" void AlsaError(const char* file, int line, const char* function, int, const char* fmt, ...)
{
    if (!Debugging())
        return;
    std::fprintf(stderr, "ALSA lib %s:%d:(%s) ", file ? file : "", line, function ? function : "");
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    std::fputc('\n', stderr);
}

}  // namespace

void QuietSoundLibraryErrors()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The same library the audio subsystem loads later; kept loaded so
        // that the handler stays in place.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa)
            return;
        if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&AlsaError);
    });
}

void ReportNoSoundDevice(const char* reason)
{
    static std::atomic<bool> told{false};
    if (told.exchange(true) && !Debugging())
        return;
    std::fprintf(stderr, "No sound device (%s): sounds are off.\n", reason && *reason ? reason : "none found");
}

}  // namespace jux::media
