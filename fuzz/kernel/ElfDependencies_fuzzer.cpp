// A library's needed names and search folders, read from any bytes: a file
// that is not a whole ELF object is refused, never overread.
#include <cstdint>
#include <cstring>

#include "ElfDependencies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    jux::ElfDependencies dependencies;
    jux::ReadElfDependencies(
        [data, size](uint64_t offset, void* into, size_t count) {
            if (offset > size || count > size - offset)
                return false;
            std::memcpy(into, data + offset, count);
            return true;
        },
        &dependencies);
    return 0;
}
