#include "CHistoryFile.h"

#include <algorithm>
#include <limits>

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

std::string CHistoryFile::ToUtf8(const CJuxString& text, size_t maxBytes)
{
    std::string bytes = jux::ToUtf8(text.GetUnits(), static_cast<size_t>(text.GetLength()));
    if (bytes.size() <= maxBytes)
        return bytes;
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.resize(cut);
    return bytes;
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
    uint32_t length = 4 + 4 + 4 + 4 + 4 + 3 + 4 + static_cast<uint32_t>(textSize);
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
    return out;
}

// The file of the last append stays open with its header in memory, so that
// a run of messages to one contact costs no open and no header read. Checked
// against the file's size before use; every other operation closes it first.
struct CHistoryFile::WriterCache {
    CJuxString path;
    HANDLE file = INVALID_HANDLE_VALUE;
    HistoryHeader header;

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
        // Only the header is read: a small first read covers usual names.
        CHistoryReader reader(file, size, 512);
        int result = reader.ReadHeader(header);
        if (result != HistoryOk)
            return result;
        if (size < static_cast<uint64_t>(header.Size()) + header.totalBytes)
            return HistoryShort;
    }
    cache.path = path;
    cache.header = header;
    cache.file = file.Release();
    return HistoryOk;
}

int CHistoryFile::Append(const CJuxString& path, const CJuxString& accountName, const CJuxString& alias,
                         uint32_t time, int direction, const CJuxString& text)
{
    std::lock_guard<std::mutex> guard(Lock());
    uint64_t size = 0;
    int opened = OpenForAppend(path, accountName, alias, size);
    if (opened != HistoryOk)
        return opened;
    WriterCache& cache = Cache();
    HANDLE file = cache.file;
    const HistoryHeader header = cache.header;

    HistoryRecord record;
    record.number = header.lastNumber + 1;
    record.time = time;
    record.direction = static_cast<uint8_t>(direction);
    record.text = ToUtf8(text, HistoryMaxText);
    std::vector<unsigned char> bytes = EncodeRecord(record);
    if (header.count == std::numeric_limits<uint32_t>::max() ||
        header.totalBytes > std::numeric_limits<uint32_t>::max() - bytes.size()) {
        cache.Close();
        return HistoryIoFailed;
    }

    // The record goes where the counted records end, over any uncounted tail.
    uint64_t end = cache.End();
    bool tail = size > end + bytes.size();
    if (!WriteAt(file, end, bytes) || (tail && !TruncateAt(file, end + bytes.size()))) {
        TruncateAt(file, end);
        cache.Close();
        return HistoryIoFailed;
    }
    HistoryHeader updated = header;
    updated.count += 1;
    updated.lastNumber = record.number;
    updated.totalBytes += static_cast<uint32_t>(bytes.size());
    if (!WriteAt(file, 0, EncodeHeader(updated))) {
        WriteAt(file, 0, EncodeHeader(header));
        TruncateAt(file, end);
        cache.Close();
        return HistoryIoFailed;
    }
    cache.header = updated;
    return HistoryOk;
}

int CHistoryFile::Read(const CJuxString& path, int last, std::vector<HistoryRecord>& records,
                       HistoryHeader* headerOut)
{
    std::lock_guard<std::mutex> guard(Lock());
    Cache().Close();
    FileHandle file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return HistoryCannotOpen;
    CHistoryReader reader(file, SizeOf(file));
    HistoryHeader header;
    int result = reader.ReadHeader(header);
    if (headerOut)
        *headerOut = header;
    if (result != HistoryOk)
        return result;
    uint32_t first = 0;
    if (last >= 0 && header.count > static_cast<uint32_t>(last))
        first = header.count - static_cast<uint32_t>(last);
    for (uint32_t i = 0; i < first; ++i) {
        if (!reader.SkipRecord())
            return HistoryIoFailed;
    }
    // The count comes from the file: reserve no more than its bytes can hold.
    uint64_t fit = reader.Remaining() / (HistoryRecordHeadSize + 27);
    records.reserve(records.size() + static_cast<size_t>(std::min<uint64_t>(header.count - first, fit)));
    for (uint32_t i = first; i < header.count; ++i) {
        HistoryRecord record;
        if (!reader.ReadRecord(record))
            return HistoryIoFailed;
        records.push_back(std::move(record));
    }
    // The records must end where the header's total says: the writer appends there.
    if (reader.Position() != static_cast<uint64_t>(header.Size()) + header.totalBytes)
        return HistoryIoFailed;
    return HistoryOk;
}

bool CHistoryFile::Delete(const CJuxString& path)
{
    std::lock_guard<std::mutex> guard(Lock());
    Cache().Close();
    return DeleteFileW(path) != FALSE;
}
