// What a shared library asks the loader for, read from its file: the names
// of the libraries it needs (DT_NEEDED) and the folders it names to find
// them in (DT_RUNPATH and DT_RPATH, split at ':'), unexpanded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace jux {

struct ElfDependencies {
    std::vector<std::string> needed;
    std::vector<std::string> searchPaths;
};

// read(offset, into, size) fills size bytes of the file or fails. False when
// the file is not a 64-bit little-endian ELF object whose dynamic section
// reads whole; a file without one has no dependencies.
using ElfReader = std::function<bool(uint64_t offset, void* into, size_t size)>;
bool ReadElfDependencies(const ElfReader& read, ElfDependencies* out);

// The same over an open file.
bool ReadElfDependencies(int fd, ElfDependencies* out);

}  // namespace jux
