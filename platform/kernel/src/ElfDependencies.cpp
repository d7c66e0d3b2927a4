/*
 * Extracts library names and search folders from an ELF file without loading it. The path runs
 * from the file header through the program headers to the dynamic section, whose entries are
 * offsets into a string table. That table is known only by virtual address, so it is mapped back
 * to a file offset and read whole. Reads go through a callback, which the descriptor overload
 * supplies with pread, and sizes from the file are bounded before memory is allocated for them.
 */
#include "ElfDependencies.h"

#include <elf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace jux {

namespace {

// Bounds that no real library comes near.
constexpr size_t kMaxHeaders = 4096;
// A limit in bytes, not entries: 1 MiB holds 65,536 entries of 16 bytes.
constexpr size_t kMaxDynamic = 1 << 20;
constexpr size_t kMaxStrings = 16 << 20;

// The file offset of a run of size bytes at a virtual address, through the
// loadable segment that holds it.
bool AddressToOffset(const std::vector<Elf64_Phdr>& headers, uint64_t address, uint64_t size, uint64_t* offset)
{
    for (const Elf64_Phdr& header : headers) {
        if (header.p_type != PT_LOAD || address < header.p_vaddr)
            continue;
        uint64_t into = address - header.p_vaddr;
        // Subtracting instead of adding keeps huge values from wrapping. With p_vaddr 0x1000,
        // p_offset 0x200 and p_filesz 0x500, address 0x1100 and size 0x80 give offset 0x300. Bytes
        // past p_filesz exist only in memory, so they do not count.
        if (into > header.p_filesz || size > header.p_filesz - into)
            continue;
        *offset = header.p_offset + into;
        return true;
    }
    return false;
}

// Empty parts are dropped, so "/a::/b" adds just /a and /b.
void SplitPaths(const std::string& list, std::vector<std::string>& out)
{
    size_t start = 0;
    for (;;) {
        size_t colon = list.find(':', start);
        std::string part = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!part.empty())
            out.push_back(part);
        if (colon == std::string::npos)
            return;
        start = colon + 1;
    }
}

}  // namespace

bool ReadElfDependencies(const ElfReader& read, ElfDependencies* out)
{
    Elf64_Ehdr file{};
    // The entry size must match exactly because the table is read straight into an array of
    // Elf64_Phdr.
    if (!read(0, &file, sizeof file) || std::memcmp(file.e_ident, ELFMAG, SELFMAG) != 0 ||
        file.e_ident[EI_CLASS] != ELFCLASS64 || file.e_ident[EI_DATA] != ELFDATA2LSB ||
        file.e_phentsize != sizeof(Elf64_Phdr) || file.e_phnum > kMaxHeaders)
        return false;
    std::vector<Elf64_Phdr> headers(file.e_phnum);
    if (!headers.empty() && !read(file.e_phoff, headers.data(), headers.size() * sizeof(Elf64_Phdr)))
        return false;

    const Elf64_Phdr* dynamicHeader = nullptr;
    for (const Elf64_Phdr& header : headers) {
        if (header.p_type == PT_DYNAMIC)
            dynamicHeader = &header;
    }
    if (!dynamicHeader)
        return true;
    if (dynamicHeader->p_filesz > kMaxDynamic)
        return false;
    // The division drops a trailing partial entry.
    std::vector<Elf64_Dyn> dynamic(dynamicHeader->p_filesz / sizeof(Elf64_Dyn));
    if (!dynamic.empty() && !read(dynamicHeader->p_offset, dynamic.data(), dynamic.size() * sizeof(Elf64_Dyn)))
        return false;

    uint64_t stringsAddress = 0;
    uint64_t stringsSize = 0;
    bool haveStrings = false;
    std::vector<uint64_t> needed;
    std::vector<uint64_t> paths;
    // Offsets are only collected here, since DT_STRTAB may come after the entries that refer to
    // it.
    for (const Elf64_Dyn& entry : dynamic) {
        if (entry.d_tag == DT_NULL)
            break;
        switch (entry.d_tag) {
        case DT_STRTAB:
            stringsAddress = entry.d_un.d_ptr;
            haveStrings = true;
            break;
        case DT_STRSZ:
            stringsSize = entry.d_un.d_val;
            break;
        case DT_NEEDED:
            needed.push_back(entry.d_un.d_val);
            break;
        case DT_RUNPATH:
        case DT_RPATH:
            paths.push_back(entry.d_un.d_val);
            break;
        default:
            break;
        }
    }
    // Without names or folders the string table is not needed, so its absence is no failure.
    if (needed.empty() && paths.empty())
        return true;
    uint64_t stringsOffset = 0;
    if (!haveStrings || stringsSize == 0 || stringsSize > kMaxStrings ||
        !AddressToOffset(headers, stringsAddress, stringsSize, &stringsOffset))
        return false;
    std::vector<char> strings(stringsSize);
    if (!read(stringsOffset, strings.data(), strings.size()))
        return false;
    // The search for the terminator is limited to the table, so an unterminated string fails
    // instead of running past the buffer.
    auto text = [&](uint64_t at, std::string* value) {
        if (at >= strings.size())
            return false;
        const char* start = strings.data() + at;
        const void* end = std::memchr(start, 0, strings.size() - at);
        if (!end)
            return false;
        value->assign(start, static_cast<const char*>(end));
        return true;
    };
    for (uint64_t at : needed) {
        std::string name;
        if (!text(at, &name))
            return false;
        // Results are appended one by one, so after a false return out may already hold some of
        // them.
        out->needed.push_back(name);
    }
    for (uint64_t at : paths) {
        std::string list;
        if (!text(at, &list))
            return false;
        SplitPaths(list, out->searchPaths);
    }
    return true;
}

bool ReadElfDependencies(int fd, ElfDependencies* out)
{
    return ReadElfDependencies(
        [fd](uint64_t offset, void* into, size_t size) {
            auto* bytes = static_cast<char*>(into);
            while (size > 0) {
                // pread leaves the descriptor's own position alone and may return less than asked,
                // hence the loop.
                ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
                if (got < 0 && errno == EINTR)
                    continue;
                // Zero means the file ended before the requested size, which counts as failure.
                if (got <= 0)
                    return false;
                bytes += got;
                size -= static_cast<size_t>(got);
                offset += static_cast<uint64_t>(got);
            }
            return true;
        },
        out);
}

}  // namespace jux
