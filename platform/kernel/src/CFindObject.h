// The result of FindFirstFile: the matching entries of one folder, sorted by
// name, handed out one at a time.
#pragma once

#include "CKernelObject.h"

#include "winbase.h"

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

class CFindObject : public CKernelObject
{
public:
    struct Entry {
        std::u16string name;
        struct stat info;
    };

    explicit CFindObject(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    // False once every entry was handed out.
    bool Next(WIN32_FIND_DATAW* data);

private:
    std::mutex m_lock;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};
