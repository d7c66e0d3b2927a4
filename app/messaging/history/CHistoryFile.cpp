/*
 * Stores messages in one file per path, as a header followed by numbered records, and appends,
 * reads, counts and deletes them. Calls for the same path share an Entry, which holds a lock, a
 * handle an append may leave open, and a cached header and index that Describe renews when the
 * file has changed. Append writes the records first and the header that counts them last, so an
 * interrupted append leaves only an uncounted tail for the next one to overwrite. Readers close
 * the append handle and open their own. A damaged file is renamed aside, and its whole records are
 * carried into a new one where possible.
 */
#include "CHistoryFile.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include <windows.h>

#include "CHistoryIndex.h"
#include "CHistoryReader.h"
#include "jux/Utf8.h"

namespace {

// Closes its handle when it goes out of scope. Null and INVALID_HANDLE_VALUE both count as no
// handle.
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

// Most significant byte first: 0x0102 goes out as 01 02.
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

// The length prefix has 16 bits, so field has to be shorter than 65,536 bytes.
void PutName(std::vector<unsigned char>& out, const std::string& field)
{
    Put16(out, static_cast<uint16_t>(field.size()));
    out.insert(out.end(), field.begin(), field.end());
}

uint64_t SizeOf(HANDLE file)
{
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    // 0xFFFFFFFF is also a possible low half of a real size, so only the error code tells a
    // failure.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return 0;
    return (static_cast<uint64_t>(high) << 32) | low;
}

// When the file was last written, in the system's units; 0 when unknown.
uint64_t WrittenAt(HANDLE file)
{
    FILETIME written{};
    if (!GetFileTime(file, nullptr, nullptr, &written))
        return 0;
    return (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
}

bool SeekTo(HANDLE file, uint64_t offset)
{
    LONG high = static_cast<LONG>(offset >> 32);
    // A low half of 0xFFFFFFFF can be a valid position, so the error code decides below; an old
    // error left standing would turn such a seek into a failure.
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

// A write that stores fewer bytes than asked counts as a failure too.
bool WriteAt(HANDLE file, uint64_t offset, const std::vector<unsigned char>& bytes)
{
    DWORD written = 0;
    return SeekTo(file, offset) &&
           WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// SetEndOfFile cuts at the current file position, hence the seek.
bool TruncateAt(HANDLE file, uint64_t offset) { return SeekTo(file, offset) && SetEndOfFile(file); }

}  // namespace

namespace {

// The longest start of bytes[from, from + maxBytes) that ends on a character boundary.
size_t CutAt(const std::string& bytes, size_t from, size_t maxBytes)
{
    if (bytes.size() - from <= maxBytes)
        return bytes.size();
    // bytes[cut] is the first byte left out. While it is a UTF-8 continuation byte (binary
    // 10xxxxxx), the cut would split a character, so it moves back. For the bytes 61 C3 A9 and a
    // limit of 2, it moves from A9 to C3, and only 61 is taken.
    size_t cut = from + maxBytes;
    while (cut > from && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return cut > from ? cut : from + maxBytes;  // no boundary at all: cut anyway
}

}  // namespace

// Drops what goes beyond maxBytes, whereas SplitUtf8 keeps the whole text in pieces.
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
    // The body runs at least once, so an empty text gives one empty piece and its message still
    // gets a record. maxBytes has to be above zero, or the loop would not advance.
    do {
        size_t end = CutAt(bytes, at, maxBytes);
        pieces.push_back(bytes.substr(at, end - at));
        at = end;
    } while (at < bytes.size());
    return pieces;
}

// The size depends on the names, not on the counts. Append can therefore rewrite the header in
// place with new counts without touching the records behind it.
std::vector<unsigned char> CHistoryFile::EncodeHeader(const HistoryHeader& header)
{
    std::vector<unsigned char> out = {'J', 'H', 'X', header.version};
    out.reserve(header.Size());
    Put32(out, header.totalBytes);
    // 8 bytes are written so far, so 26 zero bytes follow and the count starts at offset 34.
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
    // Counts everything behind the length field: 8 bytes for the number, 8 for the time, 7 for the
    // direction and 4 in front of the text make 27. The text "hi" gives 29, or 33 when the record
    // is a continuation.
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
    // The text's length has 16 bits; Append keeps to that by splitting at HistoryMaxText.
    Put16(out, static_cast<uint16_t>(textSize));
    out.insert(out.end(), record.text.begin(), record.text.end());
    if (record.continued) {
        // A field without data: its presence alone marks the record as a continuation of the one
        // before.
        Put16(out, 5);
        Put16(out, 0);
    }
    return out;
}

// What is known of one file: its lock, the handle the last append left
// open, and its header and index as they were when the file had `size`
// bytes and was last written at `written`. A file changed since is read
// again before use.
struct CHistoryFile::Entry {
    std::mutex lock;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool known = false;
    uint64_t size = 0;
    uint64_t written = 0;
    int headerResult = HistoryOk;
    HistoryHeader header;
    CHistoryIndex index;

    void Close()
    {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    // Makes header and index describe the open file `handle`.
    void Describe(HANDLE handle)
    {
        const uint64_t now = SizeOf(handle);
        const uint64_t stamp = WrittenAt(handle);
        // Size and write time together tell whether the file is still the one described. If so,
        // nothing is read; clearing known forces a new read.
        if (known && now == size && stamp == written)
            return;
        written = stamp;
        CHistoryReader reader(handle, now, 512);  // a small first read covers the header with usual names
        known = reader.Seek(0);
        size = now;
        header = HistoryHeader();
        headerResult = known ? reader.ReadHeader(header) : static_cast<int>(HistoryShort);
        // Emptied even when the header cannot be read, so that an index of earlier contents never
        // stands beside the new header.
        index = CHistoryIndex();
        // The header is in, so larger reads serve the pass over the records.
        reader.SetChunk(256 * 1024);
        if (headerResult == HistoryOk)
            index.Build(reader, header);
    }
    // Whether the next append cannot go on in this file.
    bool Damaged(size_t records, size_t bytes) const
    {
        // A file whose 32-bit counters would overflow is treated like a damaged one. The limits
        // are subtracted from the maximum so that the test itself cannot wrap: a count of
        // 4294967294 leaves no room for 2 more records.
        constexpr uint32_t most = std::numeric_limits<uint32_t>::max();
        return headerResult != HistoryOk || !index.Whole() || header.count > most - records ||
               header.totalBytes > most - bytes;
    }
};

namespace {

// Guards Registry and OpenWriters. Entries are only try-locked while it is held, and nothing here
// waits for it while holding an entry's lock, so the two kinds of lock cannot deadlock. Keep to
// that order in new code.
std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

std::map<CJuxString, std::shared_ptr<CHistoryFile::Entry>>& Registry()
{
    // Never deleted, so it stays usable while static objects are destroyed at exit.
    static auto* entries = new std::map<CJuxString, std::shared_ptr<CHistoryFile::Entry>>;
    return *entries;
}

// Entries whose handle an append left open; the next append to another file
// closes them when they are not in use.
std::vector<std::weak_ptr<CHistoryFile::Entry>>& OpenWriters()
{
    // Weak, so that being listed here does not raise the use count that EntryFor checks before it
    // drops an entry.
    static auto* open = new std::vector<std::weak_ptr<CHistoryFile::Entry>>;
    return *open;
}

// With keep null, the idle handles of all listed files are closed; otherwise keep stays open and
// is added to the list if it is not there yet.
void CloseOtherWriters(const std::shared_ptr<CHistoryFile::Entry>& keep)
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto& open = OpenWriters();
    for (auto it = open.begin(); it != open.end();) {
        std::shared_ptr<CHistoryFile::Entry> entry = it->lock();
        if (entry == keep) {
            ++it;
            continue;
        }
        if (entry) {
            // Waiting here would hold up every other call that needs the registry.
            std::unique_lock<std::mutex> busy(entry->lock, std::try_to_lock);
            if (!busy.owns_lock()) {
                ++it;  // in use: its user closes it or the next append tries again
                continue;
            }
            entry->Close();
        }
        it = open.erase(it);
    }
    if (keep && std::find_if(open.begin(), open.end(), [&](const auto& w) { return w.lock() == keep; }) == open.end())
        open.push_back(keep);
}

HANDLE OpenForReading(const CJuxString& path)
{
    // A share mode of 0 asks for sole use of the file, so a handle left by an append has to be
    // closed before this.
    return CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Renames the file at path to a free name beside it; that name, or empty.
CJuxString RenameAside(const CJuxString& path)
{
    // For a path x the names tried are x.bad, x.bad2 and so on up to x.bad999. Any error other
    // than a taken name ends the search, since another name would not help.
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

// The record that ends the last message of a damaged file with the cut
// mark, when its end may be lost; empty otherwise.
std::vector<unsigned char> CutEndRecord(const CHistoryIndex& index)
{
    if (!index.LastCut())
        return {};
    HistoryRecord mark;
    // The mark takes the next free number and is a continuation, so reading joins it to the last
    // message and the number of messages stays the same.
    mark.number = index.LastNumber() + 1;
    mark.time = index.LastRecord().time;
    mark.direction = index.LastRecord().direction;
    mark.text = HistoryCutEndMark;
    mark.continued = true;
    return CHistoryFile::EncodeRecord(mark);
}

// A new file at path with the whole records of the damaged file `from`
// (described by header and index) under a header that counts them, the last
// message marked as cut when its end may be lost; false, and no file, when
// that cannot be written.
bool CarryRecords(const CJuxString& from, const CJuxString& path, const HistoryHeader& header,
                  const CHistoryIndex& index)
{
    FileHandle source(OpenForReading(from));
    if (!source.Valid())
        return false;
    // CREATE_NEW fails when something already exists at path, so no file is overwritten.
    FileHandle target(
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target.Valid())
        return false;
    const std::vector<unsigned char> cutEnd = CutEndRecord(index);
    HistoryHeader carried = header;
    // The mark counts as a record of its own: 5 whole records and a cut end give a count of 6.
    carried.count = index.Records() + (cutEnd.empty() ? 0 : 1);
    carried.lastNumber = index.LastNumber() + (cutEnd.empty() ? 0 : 1);
    // Fits 32 bits because Append checks the sum before it asks for the carrying.
    carried.totalBytes = static_cast<uint32_t>(index.RecordsEnd() - index.RecordsStart() + cutEnd.size());
    std::vector<unsigned char> bytes = CHistoryFile::EncodeHeader(carried);
    bool ok = WriteAt(target, 0, bytes) && SeekTo(source, index.RecordsStart());
    uint64_t at = bytes.size();
    for (uint64_t left = index.RecordsEnd() - index.RecordsStart(); ok && left > 0;) {
        // Copies blocks of at most 1 MiB, so 2.5 MiB take three rounds. The write position is kept
        // apart from the read position, as the new header need not be as long as the old one.
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(left, 1 << 20)));
        DWORD got = 0;
        ok = ReadFile(source, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size() &&
             WriteAt(target, at, bytes);
        at += bytes.size();
        left -= bytes.size();
    }
    ok = ok && (cutEnd.empty() || WriteAt(target, at, cutEnd));
    if (!ok) {
        // The file is open without sharing, so it is closed before the delete; Release keeps the
        // destructor from closing it a second time.
        CloseHandle(target.Release());
        DeleteFileW(path);
    }
    return ok;
}

}  // namespace

std::shared_ptr<CHistoryFile::Entry> CHistoryFile::EntryFor(const CJuxString& path)
{
    // Files kept in memory at most (an index costs 8 bytes a message); those
    // nobody uses are let go first when there would be more.
    constexpr size_t kKept = 32;
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto& entries = Registry();
    // Entries are dropped only when a new path would be added to a full map. Those in use stay, so
    // the map can grow beyond the limit.
    if (entries.size() >= kKept && entries.find(path) == entries.end()) {
        for (auto it = entries.begin(); it != entries.end();) {
            std::unique_lock<std::mutex> idle(it->second->lock, std::try_to_lock);
            // A count of 1 means that only the map holds the entry. It cannot rise meanwhile,
            // because new references are taken under the registry lock.
            if (it->second.use_count() == 1 && idle.owns_lock()) {
                it->second->Close();
                // Erasing destroys the mutex, which must not be locked at that moment.
                idle.unlock();
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::shared_ptr<Entry>& entry = entries[path];
    if (!entry)
        entry = std::make_shared<Entry>();
    return entry;
}

void CHistoryFile::CloseWriter()
{
    // A handle in use at this moment stays open and listed.
    CloseOtherWriters(nullptr);
}

int CHistoryFile::Append(const CJuxString& path, const CJuxString& accountName, const CJuxString& alias,
                         uint32_t time, int direction, const CJuxString& text, MovedAside* movedAside)
{
    std::shared_ptr<Entry> shared = EntryFor(path);
    DWORD failure = NO_ERROR;  // the system's reason, kept past the clean-up
    bool keptOpen = false;
    // The lambda ends the hold on the entry's lock on every return path, before CloseOtherWriters
    // takes the registry lock.
    const int result = [&] {
        std::lock_guard<std::mutex> guard(shared->lock);
        Entry& entry = *shared;
        std::vector<std::string> pieces =
            SplitUtf8(jux::ToUtf8(text.GetUnits(), static_cast<size_t>(text.GetLength())), HistoryMaxText);
        std::vector<unsigned char> bytes;
        // At most two rounds: a damaged file found in the first is moved aside, and the second
        // works on the file that takes its place.
        for (int attempt = 0;; ++attempt) {
            if (entry.file == INVALID_HANDLE_VALUE) {
                // A missing file is created here with no bytes and gets its header below.
                entry.file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
                if (entry.file == nullptr)
                    entry.file = INVALID_HANDLE_VALUE;
                if (entry.file == INVALID_HANDLE_VALUE) {
                    failure = GetLastError();
                    return static_cast<int>(HistoryCannotOpen);
                }
            }
            entry.Describe(entry.file);
            if (entry.size == 0) {
                HistoryHeader header;
                header.accountName = HistoryHeader::NameField(ToUtf8(accountName, HistoryMaxName));
                header.alias = HistoryHeader::NameField(ToUtf8(alias, HistoryMaxName));
                // An empty header first: a file never exists without one.
                if (!WriteAt(entry.file, 0, EncodeHeader(header))) {
                    failure = GetLastError();
                    // Back to no bytes, so the next append writes a fresh header instead of
                    // meeting half of one.
                    TruncateAt(entry.file, 0);
                    entry.Close();
                    return static_cast<int>(HistoryIoFailed);
                }
                // Describes the file again, since the header just written changed its size.
                entry.Describe(entry.file);
            }
            // A file of another version is neither changed nor moved aside.
            if (entry.headerResult == HistoryBadVersion) {
                entry.Close();
                return static_cast<int>(HistoryBadVersion);
            }
            bytes.clear();
            for (size_t i = 0; i < pieces.size(); ++i) {
                HistoryRecord record;
                // With a last number of 7, a text in three pieces gets the records 8, 9 and 10,
                // the last two as continuations.
                record.number = entry.header.lastNumber + 1 + static_cast<uint32_t>(i);
                record.time = time;
                record.direction = static_cast<uint8_t>(direction);
                record.text = pieces[i];
                record.continued = i > 0;
                std::vector<unsigned char> encoded = EncodeRecord(record);
                bytes.insert(bytes.end(), encoded.begin(), encoded.end());
            }
            if (!entry.Damaged(pieces.size(), bytes.size()))
                break;
            // The replacement is unusable as well; giving up avoids moving one file after another
            // aside.
            if (attempt > 0) {
                failure = ERROR_INVALID_DATA;
                entry.Close();
                return static_cast<int>(HistoryIoFailed);
            }
            // Aside with it; what reads whole of it goes on in the new file.
            const bool carry = entry.headerResult == HistoryOk && entry.index.Records() > 0 &&
                               entry.index.RecordsEnd() - entry.index.RecordsStart() <
                                   std::numeric_limits<uint32_t>::max() - bytes.size() -
                                       CutEndRecord(entry.index).size();
            const HistoryHeader header = entry.header;
            const CHistoryIndex index = entry.index;
            entry.Close();
            // The path is about to name another file, so the cached description must not be taken
            // for it.
            entry.known = false;
            CJuxString aside = RenameAside(path);
            if (aside.GetLength() == 0) {
                failure = GetLastError();
                return static_cast<int>(HistoryIoFailed);
            }
            // carry needs at least one whole record and room in the 32-bit total for the old
            // records, the new ones and the cut mark. Without it, or when the copy fails, the next
            // round starts an empty file and the old messages remain only in the one set aside.
            const bool kept = carry && CarryRecords(aside, path, header, index);
            if (movedAside) {
                movedAside->path = aside;
                movedAside->keptMessages = kept ? index.Messages() : 0;
            }
        }
        const HistoryHeader header = entry.header;
        // The record goes where the counted records end, over any uncounted tail.
        const uint64_t end = entry.index.RecordsEnd();
        // Leftovers longer than the new records have to be cut off. With the counted end at 1000,
        // 50 new bytes and a size of 1200, the file is cut to 1050; a size of 1030 is covered by
        // the write itself.
        const bool tail = entry.size > end + bytes.size();
        if (!WriteAt(entry.file, end, bytes) || (tail && !TruncateAt(entry.file, end + bytes.size()))) {
            failure = GetLastError();
            // The header on disk still holds the old counts, so cutting at the counted end takes
            // the new records back.
            TruncateAt(entry.file, end);
            entry.Close();
            entry.known = false;
            return static_cast<int>(HistoryIoFailed);
        }
        HistoryHeader updated = header;
        updated.count += static_cast<uint32_t>(pieces.size());
        updated.lastNumber += static_cast<uint32_t>(pieces.size());
        updated.totalBytes += static_cast<uint32_t>(bytes.size());
        // Written only after the records are in place: until then the old counts hold and a reader
        // does not count the new records.
        if (!WriteAt(entry.file, 0, EncodeHeader(updated))) {
            failure = GetLastError();
            // The failed write may have changed part of the header, so the old one is put back
            // before the new records are cut off.
            WriteAt(entry.file, 0, EncodeHeader(header));
            TruncateAt(entry.file, end);
            entry.Close();
            entry.known = false;
            return static_cast<int>(HistoryIoFailed);
        }
        entry.header = updated;
        // Header, index, size and time are brought up to date in memory, so that the next append
        // to an unchanged file can go on without reading it.
        entry.index.Add(end + bytes.size(), static_cast<uint32_t>(pieces.size()), updated.lastNumber);
        entry.size = std::max<uint64_t>(entry.size, end + bytes.size());
        if (tail)
            entry.size = end + bytes.size();
        entry.written = WrittenAt(entry.file);
        keptOpen = true;
        return static_cast<int>(HistoryOk);
    }();
    // After a failure nothing is kept, so the idle handles of all files are closed.
    CloseOtherWriters(keptOpen ? shared : nullptr);
    // Set last, because the clean-up calls above can change the last error.
    SetLastError(result == HistoryOk ? NO_ERROR : failure);
    return result;
}

namespace {

// Messages first .. first + count - 1 of the described file, from reader.
int ReadMessages(CHistoryReader& reader, const CHistoryIndex& index, int first, int count,
                 std::vector<HistoryRecord>& records)
{
    // The range is cut to what exists: of 10 messages, 5 from number 8 gives 8 and 9. An empty
    // range still reports whether the file is whole.
    const int end = std::min(index.Messages(), first + std::max(count, 0));
    if (first < 0 || first >= end)
        return index.Whole() ? HistoryOk : HistoryIoFailed;
    const uint64_t stop = index.Start(end);
    if (!reader.Seek(index.Start(first)))
        return HistoryIoFailed;
    records.reserve(records.size() + static_cast<size_t>(end - first));
    const size_t before = records.size();
    // Goes by position, not by a count of records, because one message can span several.
    while (reader.Position() < stop) {
        HistoryRecord record;
        if (!reader.ReadRecord(record))
            return HistoryIoFailed;
        // Only records added by this call are extended, not those the caller already had in the
        // list.
        if (record.continued && records.size() > before) {
            records.back().text += record.text;
            continue;
        }
        // A continuation with nothing before it has lost its beginning, so the cut mark stands in
        // front of its text.
        if (record.continued)
            record.text.insert(0, HistoryCutMark);
        record.continued = false;
        records.push_back(std::move(record));
    }
    // Only a range that reaches the file's last message can contain the one whose end was lost.
    if (end == index.Messages() && index.LastCut() && records.size() > before)
        records.back().text += HistoryCutEndMark;
    // In a damaged file the messages read so far stay in records although the result is a failure.
    return index.Whole() ? HistoryOk : HistoryIoFailed;
}

}  // namespace

// Runs use under the entry's lock, with a reader on a handle opened for this call and an entry
// that describes that file.
template <class Use>
static int WithIndex(const std::shared_ptr<CHistoryFile::Entry>& shared, const CJuxString& path, Use use)
{
    std::lock_guard<std::mutex> guard(shared->lock);
    CHistoryFile::Entry& entry = *shared;
    // A reader sees the file as it is now: the writer's handle goes first.
    entry.Close();
    FileHandle file(OpenForReading(path));
    if (!file.Valid()) {
        entry.known = false;
        return static_cast<int>(HistoryCannotOpen);
    }
    entry.Describe(file);
    CHistoryReader reader(file, entry.size);
    return use(reader, entry);
}

// A negative last reads everything; of 10 messages, a last of 3 starts at 7 and a last of 20 at 0.
// headerOut and firstMessage are filled even when the header is bad, but not when the file cannot
// be opened.
int CHistoryFile::Read(const CJuxString& path, int last, std::vector<HistoryRecord>& records,
                       HistoryHeader* headerOut, int* firstMessage)
{
    return WithIndex(EntryFor(path), path, [&](CHistoryReader& reader, const Entry& entry) {
        if (headerOut)
            *headerOut = entry.header;
        const int messages = entry.index.Messages();
        const int first = last < 0 ? 0 : std::max(0, messages - last);
        if (firstMessage)
            *firstMessage = first;
        if (entry.headerResult != HistoryOk)
            return entry.headerResult;
        return ReadMessages(reader, entry.index, first, messages - first, records);
    });
}

int CHistoryFile::ReadRange(const CJuxString& path, int first, int count, std::vector<HistoryRecord>& records)
{
    // An empty range succeeds without opening the file.
    if (first < 0 || count <= 0)
        return HistoryOk;
    return WithIndex(EntryFor(path), path, [&](CHistoryReader& reader, const Entry& entry) {
        if (entry.headerResult != HistoryOk)
            return entry.headerResult;
        return ReadMessages(reader, entry.index, first, count, records);
    });
}

// A damaged file gives the counts of its readable part together with HistoryIoFailed. Both stay 0
// when the file cannot be opened or its header cannot be used.
int CHistoryFile::Count(const CJuxString& path, int& records, int& messages)
{
    records = messages = 0;
    return WithIndex(EntryFor(path), path, [&](CHistoryReader&, const Entry& entry) {
        if (entry.headerResult != HistoryOk)
            return entry.headerResult;
        records = static_cast<int>(entry.index.Records());
        messages = entry.index.Messages();
        return static_cast<int>(entry.index.Whole() ? HistoryOk : HistoryIoFailed);
    });
}

bool CHistoryFile::IsOtherVersion(const CJuxString& path)
{
    std::shared_ptr<Entry> shared = EntryFor(path);
    std::lock_guard<std::mutex> guard(shared->lock);
    Entry& entry = *shared;
    // The open append handle does not share the file, so the answer comes from the entry instead
    // of a second handle.
    if (entry.file != INVALID_HANDLE_VALUE) {
        entry.Describe(entry.file);  // nothing is read unless the file changed
        return entry.headerResult == HistoryBadVersion;
    }
    FileHandle file(OpenForReading(path));
    if (!file.Valid())
        return false;
    unsigned char start[4] = {};
    DWORD got = 0;
    // The version is the fourth byte, behind three letters that are not compared here. A file
    // shorter than 4 bytes gives false.
    return ReadFile(file, start, sizeof start, &got, nullptr) && got == sizeof start && start[3] != 1;
}

bool CHistoryFile::Delete(const CJuxString& path)
{
    std::shared_ptr<Entry> shared = EntryFor(path);
    std::lock_guard<std::mutex> guard(shared->lock);
    // The append handle would keep the file from being deleted. The entry itself stays registered,
    // but it has to read the file anew on its next use.
    shared->Close();
    shared->known = false;
    return DeleteFileW(path) != FALSE;
}
