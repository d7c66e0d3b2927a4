// History files from arbitrary bytes: reading never overreads or allocates
// for a count the file cannot hold, and appending to a file that read
// cleanly gives a file that reads cleanly with one more record at its end;
// any other file is moved aside and the record starts a new file.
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
    CJuxString aside;
    int appended =
        CHistoryFile::Append(FilePath(), CJuxString(u"a"), CJuxString(u"b"), 1, 1, CJuxString(u"new"), &aside);
    // A damaged file is moved aside and the record starts a new one.
    if (appended != HistoryOk || (read == HistoryOk && aside.GetLength() > 0))
        std::abort();
    if (aside.GetLength() > 0) {
        CHistoryFile::Delete(aside);
        std::vector<HistoryRecord> fresh;
        if (CHistoryFile::Read(FilePath(), -1, fresh) != HistoryOk || fresh.size() != 1)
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
