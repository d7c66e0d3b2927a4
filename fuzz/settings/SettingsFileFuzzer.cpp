// Any bytes as the settings file: loading never overreads, and whatever
// loaded is saved to a file that loads back undamaged with the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzTempDir.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ServiceGuids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services::CServicesManager services;
    std::string path = fuzzing::WriteInput("settings.jux", data, size);
    CJuxString wide(path.c_str(), 65001);
    int first = 0;
    bool had = false;
    {
        CSettingsManager store(services, wide);
        had = store.ReadDword(CoreGuid, CJuxString(u"VerCheckTime"), &first);
        CJuxString text;
        store.ReadString(GuiGuid, CJuxString(u"Skin"), text);
    }  // saved here
    CSettingsManager again(services, wide);
    if (again.LoadedDamagedFile())
        std::abort();
    int second = 0;
    if (again.ReadDword(CoreGuid, CJuxString(u"VerCheckTime"), &second) != had || second != first)
        std::abort();
    return 0;
}
