// Any bytes as a bubble picture file (PNG or GIF): refused or read into a
// bitmap of the size it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzTempDir.h"
#include "ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzing::WriteInput("picture", data, size);
    jux::shell::Picture picture;
    if (!jux::shell::LoadPicture(path, picture))
        return 0;
    BITMAP info{};
    if (!picture.bitmap || GetObjectW(picture.bitmap, sizeof(info), &info) != sizeof(info) ||
        info.bmWidth != picture.width || info.bmHeight != picture.height)
        std::abort();
    DeleteObject(picture.bitmap);
    return 0;
}
