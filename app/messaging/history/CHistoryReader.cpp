/*
 * Decodes a history file's header and records, big-endian numbers and type-length-value fields,
 * from a buffer that slides along the file. Reads rest on one invariant: the file pointer stands
 * just behind the last buffered byte, while m_position counts the bytes handed out. Code that
 * moves the handle's pointer elsewhere has to call Seek before reading on, which sets the pointer
 * and drops the buffer. ReadHeader comes first and leaves the reader at the first record; the
 * record methods then take one record per call. After one of them fails the position may lie
 * inside a record, so a walk ends there or seeks.
 */
#include "CHistoryReader.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Widened before shifting: as a promoted int, a first byte of 128 or more would not fit after <<
// 24.
uint32_t Be32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// What ReadRecordHead wants of a record's TLVs, from its bytes in memory.
bool ParseRecordHead(const unsigned char* data, uint32_t length, HistoryRecordHead& head)
{
    // Reset because TLV 5 can only set it. The other fields keep what the caller had when their
    // TLV is absent.
    head.continued = false;
    bool haveTime = false, haveKind = false, haveText = false;
    uint32_t at = 0;
    while (length - at >= 4) {
        const uint16_t type = Be16(data + at);
        const uint16_t size = Be16(data + at + 2);
        at += 4;
        // at never passes length, so the unsigned subtraction cannot wrap. With length 10, a first
        // field of size 7 fails here, as only 6 bytes follow its head.
        if (size > length - at)
            return false;
        if (type == 1 && size == 4)
            head.number = Be32(data + at);
        if (type == 2 && size == 4)
            head.time = Be32(data + at);
        if (type == 3 && size >= 1)
            head.direction = data[at];
        if (type == 4)
            head.textSize = size;
        haveTime |= type == 2 && size == 4;
        haveKind |= type == 3 && size >= 1;
        haveText |= type == 4;
        head.continued |= type == 5;
        at += size;
    }
    return haveTime && haveKind && haveText;
}

}  // namespace

// The handle has to stand at offset 0, where m_position starts. It stays the caller's to close.
CHistoryReader::CHistoryReader(HANDLE file, uint64_t size, unsigned chunk)
    : m_file(file), m_size(size), m_chunk(chunk)
{
}

// Makes at least `want` unread bytes available in the buffer.
bool CHistoryReader::Fill(unsigned want)
{
    size_t have = m_buffer.size() - m_start;
    if (have >= want)
        return true;
    // Remaining() includes the unread buffered bytes, so this refuses before any disk call.
    if (Remaining() < want)
        return false;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
    // With 10 bytes remaining and 4 of them buffered, 6 are still to be fetched.
    uint64_t onDisk = Remaining() - have;
    size_t more = static_cast<size_t>(std::min<uint64_t>(onDisk, std::max(m_chunk, want)));
    size_t old = m_buffer.size();
    m_buffer.resize(old + more);
    DWORD got = 0;
    if (!ReadFile(m_file, m_buffer.data() + old, static_cast<DWORD>(more), &got, nullptr))
        got = 0;
    // Trimmed to what really arrived, so a short or failed read leaves no made-up bytes and the
    // invariant holds for another try.
    m_buffer.resize(old + got);
    return m_buffer.size() >= want;
}

bool CHistoryReader::Read(void* out, unsigned count)
{
    if (!Fill(count))
        return false;
    // An empty buffer may have a null data(), which memcpy must not be given even for 0 bytes.
    if (count > 0)
        std::memcpy(out, m_buffer.data() + m_start, count);
    m_start += count;
    m_position += count;
    return true;
}

bool CHistoryReader::ReadU16(uint16_t& value)
{
    unsigned char bytes[2];
    if (!Read(bytes, 2))
        return false;
    value = Be16(bytes);
    return true;
}

bool CHistoryReader::ReadU32(uint32_t& value)
{
    unsigned char bytes[4];
    if (!Read(bytes, 4))
        return false;
    value = Be32(bytes);
    return true;
}

bool CHistoryReader::Skip(uint64_t count)
{
    if (Remaining() < count)
        return false;
    size_t have = m_buffer.size() - m_start;
    if (count > have)
        return Seek(m_position + count);  // past the buffer: the file moves there
    m_start += static_cast<size_t>(count);
    m_position += count;
    return true;
}

bool CHistoryReader::Seek(uint64_t offset)
{
    if (offset > m_size)
        return false;
    LONG high = static_cast<LONG>(offset >> 32);
    // INVALID_SET_FILE_POINTER is also a valid low half of an offset; only the last error tells
    // the two apart, so it is cleared first.
    SetLastError(NO_ERROR);
    if (SetFilePointer(m_file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    m_buffer.clear();
    m_start = 0;
    m_position = offset;
    return true;
}

bool CHistoryReader::ReadName(std::string& name)
{
    uint16_t length = 0;
    if (!ReadU16(length))
        return false;
    name.assign(length, '\0');
    return Read(name.data(), length);
}

int CHistoryReader::ReadHeader(HistoryHeader& header)
{
    unsigned char fixed[HistoryFixedHeaderSize];
    if (!Read(fixed, sizeof fixed))
        return HistoryShort;
    header.version = fixed[3];
    header.totalBytes = Be32(fixed + 4);
    header.count = Be32(fixed + 34);
    header.lastNumber = Be32(fixed + 38);
    header.flags = Be16(fixed + 42);
    // Checked before the names, whose layout is known for version 1 only; the fixed fields are
    // already filled in by then.
    if (header.version != 1)
        return HistoryBadVersion;
    if (!ReadName(header.accountName) || !ReadName(header.alias))
        return HistoryShort;
    return HistoryOk;
}

// Goes by the length alone, so it also passes records that ReadRecord refuses for a lacking field.
bool CHistoryReader::SkipRecord()
{
    uint16_t tag = 0;
    uint32_t length = 0;
    return ReadU16(tag) && ReadU32(length) && Skip(length);
}

bool CHistoryReader::ReadRecord(HistoryRecord& record)
{
    uint16_t tag = 0;
    uint32_t length = 0;
    // Comparing with Remaining() before the allocation keeps a damaged length from asking for up
    // to 4 GB.
    if (!ReadU16(tag) || !ReadU32(length) || Remaining() < length)
        return false;
    std::vector<unsigned char> data(length);
    if (!Read(data.data(), length))
        return false;
    bool haveTime = false, haveKind = false, haveText = false;
    size_t at = 0;
    while (length - at >= 4) {
        uint16_t type = Be16(&data[at]);
        uint16_t size = Be16(&data[at + 2]);
        at += 4;
        if (size > length - at)
            return false;
        const unsigned char* value = &data[at];
        switch (type) {
        case 1:
            if (size == 4)
                record.number = Be32(value);
            break;
        case 2:
            if (size == 4) {
                record.time = Be32(value);
                haveTime = true;
            }
            break;
        case 3:
            if (size >= 1) {
                record.direction = value[0];
                haveKind = true;
            }
            break;
        case 4:
            record.text.assign(reinterpret_cast<const char*>(value), size);
            haveText = true;
            break;
        case 5:
            // Set but never cleared here, so the caller passes a fresh record.
            record.continued = true;
            break;
        default:
            break;
        }
        at += size;
    }
    return haveTime && haveKind && haveText;
}

bool CHistoryReader::ReadRecordHead(HistoryRecordHead& head)
{
    // A record that fits the buffer is looked at where it lies.
    if (!Fill(HistoryRecordHeadSize))
        return false;
    const uint32_t whole = Be32(&m_buffer[m_start + 2]);
    // Fill may move the buffer's contents, so the record's address is taken only afterwards. A
    // record longer than the chunk, say 70000 bytes against 65536, is walked field by field below.
    if (whole <= m_chunk && Fill(HistoryRecordHeadSize + whole)) {
        const bool ok = ParseRecordHead(&m_buffer[m_start + HistoryRecordHeadSize], whole, head);
        // Consumed even when the parse failed, which puts the reader at the next record.
        m_start += HistoryRecordHeadSize + whole;
        m_position += HistoryRecordHeadSize + whole;
        return ok;
    }
    uint16_t tag = 0;
    uint32_t length = 0;
    if (!ReadU16(tag) || !ReadU32(length) || Remaining() < length)
        return false;
    head.continued = false;
    bool haveTime = false, haveKind = false, haveText = false;
    uint64_t left = length;
    while (left >= 4) {
        uint16_t type = 0, size = 0;
        if (!ReadU16(type) || !ReadU16(size))
            return false;
        left -= 4;
        if (size > left)
            return false;
        unsigned char value[4];
        if ((type == 1 || type == 2) && size == 4) {
            if (!Read(value, 4))
                return false;
            (type == 1 ? head.number : head.time) = Be32(value);
        } else if (type == 3 && size >= 1) {
            if (!Read(value, 1) || !Skip(size - 1u))
                return false;
            head.direction = value[0];
        } else if (!Skip(size)) {
            return false;
        }
        if (type == 4)
            head.textSize = size;
        haveTime |= type == 2 && size == 4;
        haveKind |= type == 3 && size >= 1;
        haveText |= type == 4;
        head.continued |= type == 5;
        left -= size;
    }
    // Up to 3 bytes too few for another field head may be left; skipping them first puts the
    // reader at the next record, whatever the flags say.
    return Skip(left) && haveTime && haveKind && haveText;
}
