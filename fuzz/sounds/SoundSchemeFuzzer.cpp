// Any bytes as a scheme's _sounds.ini: read without overreading, and every
// file it names stays inside the scheme's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "../common/FuzzTempDir.h"
#include "CSoundScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once per process, before the first write into it. The trailing slash matters: the
    // prefix check below compares it too.
    static const std::string folder = [] {
        std::string made = fuzzing::TempDir() + "/Scheme";
        mkdir(made.c_str(), 0700);
        return made + "/";
    }();
    fuzzing::WriteInput("Scheme/_sounds.ini", data, size);
    const CJuxString wide(folder.c_str(), 65001);
    int calls = 0;
    int read = CSoundScheme::Read(wide, [&](int alert, const CJuxString& path) {
        // Alerts must come numbered 1, 2, 3 and so on without a gap, up to kAlerts.
        if (alert != ++calls || alert > CSoundScheme::kAlerts)
            std::abort();
        if (path.GetLength() < wide.GetLength())
            std::abort();
        const WCHAR* units = path.GetUnits();
        for (int i = 0; i < wide.GetLength(); ++i)
            if (units[i] != wide.GetUnits()[i])
                std::abort();
        // A separator after the folder prefix could lead into another folder.
        for (int i = wide.GetLength(); i < path.GetLength(); ++i)
            if (units[i] == u'/' || units[i] == u'\\')
                std::abort();
        std::u16string name(units + wide.GetLength(), units + path.GetLength());
        // These two names hold no separator, so the loop above lets them through.
        if (name == u"." || name == u"..")
            std::abort();
    });
    // The result must equal the number of callbacks made.
    if (read != calls)
        std::abort();
    return 0;
}
