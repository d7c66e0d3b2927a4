// Buffered sequential reading of a history file: big reads, so that skipping
// many records costs no call per record. Refuses to read past the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "HistoryFormat.h"

class CHistoryReader {
public:
    // chunk: bytes asked of the file at a time (more when one field needs it).
    CHistoryReader(HANDLE file, uint64_t size, unsigned chunk = 64 * 1024);

    uint64_t Position() const { return m_position; }
    uint64_t Remaining() const { return m_size - m_position; }
    void SetChunk(unsigned chunk) { m_chunk = chunk; }

    // False (nothing consumed) when fewer bytes are left.
    bool Read(void* out, unsigned count);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool Skip(uint64_t count);
    // Moves to offset (not past the end); the file pointer goes with it.
    bool Seek(uint64_t offset);

    // The fixed part and both names; a HistoryResult.
    int ReadHeader(HistoryHeader& header);
    // One record; false when it cannot be read whole or lacks TLV 2, 3 or 4.
    // Records of a long text come back one by one (see HistoryRecord::continued).
    bool ReadRecord(HistoryRecord& record);
    bool SkipRecord();
    // What ReadRecord checks of one record, without keeping its text (the
    // text's bytes are skipped).
    bool ReadRecordHead(HistoryRecordHead& head);

private:
    bool Fill(unsigned want);
    bool ReadName(std::string& name);

    HANDLE m_file;
    uint64_t m_size;
    unsigned m_chunk;
    uint64_t m_position = 0;  // of the next byte to hand out
    std::vector<unsigned char> m_buffer;
    size_t m_start = 0;  // next unread byte in the buffer
};
