#include "CHistoryFile.h"

#include <algorithm>
#include <limits>
#include <map>

#include <windows.h>

#include "CHistoryReader.h"
#include "jux/Utf8.h"

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if (Valid())
            CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Release()
    {
        HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    operator HANDLE() const { return m_handle; }

private:
    HANDLE m_handle;
};

void Put16(std::vector<unsigned char>& out, uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

void Put32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutName(std::vector<unsigned char>& out, const std::string& field)
{
    Put16(out, static_cast<uint16_t>(field.size()));
    out.insert(out.end(), field.begin(), field.end());
}

uint64_t SizeOf(HANDLE file)
{
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return 0;
    return (static_cast<uint64_t>(high) << 32) | low;
}

bool SeekTo(HANDLE file, uint64_t offset)
{
    LONG high = static_cast<LONG>(offset >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

bool WriteAt(HANDLE file, uint64_t offset, const std::vector<unsigned char>& bytes)
{
    DWORD written = 0;
    return SeekTo(file, offset) &&
           WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool TruncateAt(HANDLE file, uint64_t offset) { return SeekTo(file, offset) && SetEndOfFile(file); }

}  // namespace

std::mutex& CHistoryFile::Lock()
{
    static std::mutex lock;
    return lock;
}

namespace {

// The longest start of bytes[from, from + maxBytes) that ends on a character boundary.
size_t CutAt(const std::string& bytes, size_t from, size_t maxBytes)
{
    if (bytes.size() - from <= maxBytes)
        return bytes.size();
    size_t cut = from + maxBytes;
    while (cut > from && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return cut > from ? cut : from + maxBytes;  // no boundary at all: cut anyway
}

}  // namespace

std::string CHistoryFile::ToUtf8(const CJuxString& text, size_t maxBytes)
{
    std::string bytes = jux::ToUtf8(text.GetUnits(), static_cast<size_t>(text.GetLength()));
    bytes.resize(CutAt(bytes, 0, maxBytes));
    return bytes;
}

std::vector<std::string> CHistoryFile::SplitUtf8(const std::string& bytes, size_t maxBytes)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    do {
        size_t end = CutAt(bytes, at, maxBytes);
        pieces.push_back(bytes.substr(at, end - at));
        at = end;
    } while (at < bytes.size());
    return pieces;
}

std::vector<unsigned char> CHistoryFile::EncodeHeader(const HistoryHeader& header)
{
    std::vector<unsigned char> out = {'J', 'H', 'X', header.version};
    out.reserve(header.Size());
    Put32(out, header.totalBytes);
    out.resize(34, 0);  // reserved: 1 + 4 + 4 + 1 + 16 bytes
    Put32(out, header.count);
    Put32(out, header.lastNumber);
    Put16(out, header.flags);
    PutName(out, header.accountName);
    PutName(out, header.alias);
    return out;
}

std::vector<unsigned char> CHistoryFile::EncodeRecord(const HistoryRecord& record)
{
    size_t textSize = record.text.size();
    uint32_t length = 4 + 4 + 4 + 4 + 4 + 3 + 4 + static_cast<uint32_t>(textSize) + (record.continued ? 4 : 0);
    std::vector<unsigned char> out;
    out.reserve(HistoryRecordHeadSize + length);
    Put16(out, 1);
    Put32(out, length);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, record.number);
    Put16(out, 2);
    Put16(out, 4);
    Put32(out, record.time);
    Put16(out, 3);
    Put16(out, 3);
    out.push_back(record.direction);
    out.push_back(0);
    out.push_back(1);
    Put16(out, 4);
    Put16(out, static_cast<uint16_t>(textSize));
    out.insert(out.end(), record.text.begin(), record.text.end());
    if (record.continued) {
        Put16(out, 5);
        Put16(out, 0);
    }
    return out;
}

// The file of the last append stays open with its header in memory, so that
// a run of messages to one contact costs no open and no header read. Checked
// against the file's size before use; every other operation closes it first.
struct CHistoryFile::WriterCache {
    CJuxString path;
    HANDLE file = INVALID_HANDLE_VALUE;
    HistoryHeader header;
    // Files whose records were walked this run: where they ended then.
    std::map<CJuxString, uint64_t> checked;

    uint64_t End() const { return static_cast<uint64_t>(header.Size()) + header.totalBytes; }
    void Close()
    {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        path = CJuxString();
    }
};

CHistoryFile::WriterCache& CHistoryFile::Cache()
{
    static WriterCache* cache = new WriterCache;
    return *cache;
}

void CHistoryFile::CloseWriter()
{
    std::lock_guard<std::mutex> guard(Lock());
    Cache().Close();
}

int CHistoryFile::OpenForAppend(const CJuxString& path, const CJuxString& accountName, const CJuxString& alias,
                                uint64_t& size)
{
    WriterCache& cache = Cache();
    if (cache.file != INVALID_HANDLE_VALUE && cache.path == path) {
        size = SizeOf(cache.file);
        if (size == cache.End())
            return HistoryOk;
    }
    cache.Close();
    HANDLE handle =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return HistoryCannotOpen;
    FileHandle file(handle);
    size = SizeOf(file);
    HistoryHeader header;
    if (size == 0) {
        header.accountName = HistoryHeader::NameField(ToUtf8(accountName, HistoryMaxName));
        header.alias = HistoryHeader::NameField(ToUtf8(alias, HistoryMaxName));
        // An empty header first: a file never exists without one.
        if (!WriteAt(file, 0, EncodeHeader(header))) {
            TruncateAt(file, 0);
            return HistoryIoFailed;
        }
    } else {
        // A small first read covers the header with usual names.
        CHistoryReader reader(file, size, 512);
        int result = reader.ReadHeader(header);
        if (result != HistoryOk)
            return result;
        const uint64_t end = static_cast<uint64_t>(header.Size()) + header.totalBytes;
        if (size < end)
            return HistoryShort;
        // Once a run, the records are read to where the header says they end,
        // as a reader would: a record appended after one that cannot be read
        // would never be seen.
        auto known = cache.checked.find(path);
        if (known == cache.checked.end() || known->second != end) {
            reader.SetChunk(64 * 1024);
            for (uint32_t i = 0; i < header.count; ++i) {
                HistoryRecord record;
                if (!reader.ReadRecord(record))
                    return HistoryShort;
            }
            if (reader.Position() != end)
                return HistoryShort;
        }
    }
    cache.path = path;
    cache.header = header;
    cache.file = file.Release();
    return HistoryOk;
}

CJuxString CHistoryFile::MoveAside(const CJuxString& path)
{
    for (int n = 1; n < 1000; ++n) {
        CJuxString aside = path + CJuxString(u".bad");
        if (n > 1)
            aside += CJuxString(std::to_string(n).c_str(), 65001);
        if (MoveFileW(path, aside))
            return aside;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return CJuxString();
}

int CHistoryFile::Append(const CJuxString& path, const CJuxString& accountName, const CJuxString& alias,
                         uint32_t time, int direction, const CJuxString& text, CJuxString* movedAside)
{
    std::lock_guard<std::mutex> guard(Lock());
    std::vector<std::string> pieces =
        SplitUtf8(jux::ToUtf8(text.GetUnits(), static_cast<size_t>(text.GetLength())), HistoryMaxText);
    WriterCache& cache = Cache();
    uint64_t size = 0;
    std::vector<unsigned char> bytes;
    for (int attempt = 0;; ++attempt) {
        int opened = OpenForAppend(path, accountName, alias, size);
        bool damaged = opened == HistoryShort || opened == HistoryBadVersion;
        if (opened == HistoryOk) {
            const HistoryHeader& header = cache.header;
            bytes.clear();
            for (size_t i = 0; i < pieces.size(); ++i) {
                HistoryRecord record;
                record.number = header.lastNumber + 1 + static_cast<uint32_t>(i);
                record.time = time;
                record.direction = static_cast<uint8_t>(direction);
                record.text = pieces[i];
                record.continued = i > 0;
                std::vector<unsigned char> encoded = EncodeRecord(record);
                bytes.insert(bytes.end(), encoded.begin(), encoded.end());
            }
            // Record numbers may wrap; the count and the total may not.
            constexpr uint32_t most = std::numeric_limits<uint32_t>::max();
            damaged = header.count > most - pieces.size() || header.totalBytes > most - bytes.size();
            if (!damaged)
                break;
            cache.Close();
        }
        if (!damaged || attempt > 0)
            return opened == HistoryOk ? HistoryIoFailed : opened;
        CJuxString aside = MoveAside(path);
        if (aside.GetLength() == 0)
            return HistoryIoFailed;
        if (movedAside)
            *movedAside = aside;
    }
    HANDLE file = cache.file;
    const HistoryHeader header = cache.header;

    // The record goes where the counted records end, over any uncounted tail.
    uint64_t end = cache.End();
    bool tail = size > end + bytes.size();
    if (!WriteAt(file, end, bytes) || (tail && !TruncateAt(file, end + bytes.size()))) {
        TruncateAt(file, end);
        cache.Close();
        return HistoryIoFailed;
    }
    HistoryHeader updated = header;
    updated.count += static_cast<uint32_t>(pieces.size());
    updated.lastNumber += static_cast<uint32_t>(pieces.size());
    updated.totalBytes += static_cast<uint32_t>(bytes.size());
    if (!WriteAt(file, 0, EncodeHeader(updated))) {
        WriteAt(file, 0, EncodeHeader(header));
        TruncateAt(file, end);
        cache.Close();
        return HistoryIoFailed;
    }
    cache.header = updated;
    cache.checked[path] = cache.End();
    return HistoryOk;
}

int CHistoryFile::Read(const CJuxString& path, int last, std::vector<HistoryRecord>& records,
                       HistoryHeader* headerOut)
{
    return WithReader(
        path,
        [&](CHistoryReader& reader, const HistoryHeader& header) {
            uint32_t first = 0;
            if (last >= 0 && header.count > static_cast<uint32_t>(last))
                first = header.count - static_cast<uint32_t>(last);
            for (uint32_t i = 0; i < first; ++i) {
                if (!reader.SkipRecord())
                    return static_cast<int>(HistoryIoFailed);
            }
            // The count comes from the file: reserve no more than its bytes can hold.
            uint64_t fit = reader.Remaining() / (HistoryRecordHeadSize + 27);
            records.reserve(records.size() + static_cast<size_t>(std::min<uint64_t>(header.count - first, fit)));
            const size_t before = records.size();
            for (uint32_t i = first; i < header.count; ++i) {
                HistoryRecord record;
                if (!reader.ReadRecord(record))
                    return static_cast<int>(HistoryIoFailed);
                if (record.continued && records.size() > before) {
                    records.back().text += record.text;
                    continue;
                }
                if (record.continued)
                    record.text.insert(0, HistoryCutMark);
                record.continued = false;
                records.push_back(std::move(record));
            }
            // The records must end where the header's total says: the writer appends there.
            if (reader.Position() != static_cast<uint64_t>(header.Size()) + header.totalBytes)
                return static_cast<int>(HistoryIoFailed);
            return static_cast<int>(HistoryOk);
        },
        headerOut);
}

int CHistoryFile::WithReader(const CJuxString& path,
                            const std::function<int(CHistoryReader& reader, const HistoryHeader& header)>& read,
                            HistoryHeader* headerOut)
{
    std::lock_guard<std::mutex> guard(Lock());
    Cache().Close();
    FileHandle file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return HistoryCannotOpen;
    CHistoryReader reader(file, SizeOf(file));
    HistoryHeader header;
    const int result = reader.ReadHeader(header);
    if (headerOut)
        *headerOut = header;
    if (result != HistoryOk)
        return result;
    return read(reader, header);
}

int CHistoryFile::ReadRange(const CJuxString& path, int first, int count, std::vector<HistoryRecord>& records)
{
    if (first < 0 || count <= 0)
        return HistoryOk;
    return WithReader(path, [&](CHistoryReader& reader, const HistoryHeader& header) {
        const uint32_t begin = static_cast<uint32_t>(first);
        if (begin >= header.count)
            return static_cast<int>(HistoryOk);
        for (uint32_t i = 0; i < begin; ++i) {
            if (!reader.SkipRecord())
                return static_cast<int>(HistoryIoFailed);
        }
        const uint32_t end = begin + std::min(static_cast<uint32_t>(count), header.count - begin);
        bool started = false;
        for (uint32_t i = begin; i < header.count; ++i) {
            HistoryRecord record;
            if (!reader.ReadRecord(record))
                return static_cast<int>(HistoryIoFailed);
            if (record.continued) {
                if (started)
                    records.back().text += record.text;
                continue;
            }
            if (i >= end)
                break;
            started = true;
            records.push_back(std::move(record));
        }
        return static_cast<int>(HistoryOk);
    });
}

int CHistoryFile::Count(const CJuxString& path, int& records, int& messages)
{
    records = messages = 0;
    return WithReader(path, [&](CHistoryReader& reader, const HistoryHeader& header) {
        for (uint32_t i = 0; i < header.count; ++i) {
            HistoryRecord record;
            if (!reader.ReadRecord(record))
                return static_cast<int>(HistoryIoFailed);
            ++records;
            messages += record.continued ? 0 : 1;
        }
        return static_cast<int>(HistoryOk);
    });
}

bool CHistoryFile::Delete(const CJuxString& path)
{
    std::lock_guard<std::mutex> guard(Lock());
    Cache().Close();
    Cache().checked.erase(path);
    return DeleteFileW(path) != FALSE;
}
