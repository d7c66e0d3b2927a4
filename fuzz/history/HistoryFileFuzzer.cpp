// History files from arbitrary bytes: reading never overreads or allocates
// for a count the file cannot hold, and appending to a file that read
// cleanly gives a file that reads cleanly with one more record at its end;
// a file of another version is left alone; any other file is moved aside,
// and what read whole of it starts the new file before the record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "CHistoryFile.h"

namespace {

const CJuxString& FilePath()
{
    static const CJuxString path(("/tmp/fuzz-history-" + std::to_string(getpid()) + ".jhx").c_str(), 65001);
    return path;
}

bool WriteInput(const uint8_t* data, size_t size)
{
    std::string name = "/tmp/fuzz-history-" + std::to_string(getpid()) + ".jhx";
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteInput(data, size))
        return 0;
    std::vector<HistoryRecord> before;
    int read = CHistoryFile::Read(FilePath(), -1, before);
    std::vector<HistoryRecord> last;
    CHistoryFile::Read(FilePath(), 2, last);
    CHistoryFile::MovedAside aside;
    int appended =
        CHistoryFile::Append(FilePath(), CJuxString(u"a"), CJuxString(u"b"), 1, 1, CJuxString(u"new"), &aside);
    if (read == HistoryBadVersion) {
        if (appended != HistoryBadVersion || aside.path.GetLength() > 0)
            std::abort();
        CHistoryFile::Delete(FilePath());
        return 0;
    }
    // A damaged file is moved aside and the record follows what was kept of it.
    if (appended != HistoryOk || (read == HistoryOk && aside.path.GetLength() > 0))
        std::abort();
    if (aside.path.GetLength() > 0) {
        CHistoryFile::Delete(aside.path);
        std::vector<HistoryRecord> fresh;
        if (CHistoryFile::Read(FilePath(), -1, fresh) != HistoryOk ||
            fresh.size() != static_cast<size_t>(aside.keptMessages) + 1 || fresh.back().text != "new")
            std::abort();
    } else if (read == HistoryOk) {
        std::vector<HistoryRecord> after;
        if (CHistoryFile::Read(FilePath(), -1, after) != HistoryOk || after.size() != before.size() + 1 ||
            after.back().text != "new")
            std::abort();
    }
    CHistoryFile::Delete(FilePath());
    return 0;
}
