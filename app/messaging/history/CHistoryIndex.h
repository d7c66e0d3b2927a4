// Where each message of one history file begins. Built once by walking the
// records from the first on, then extended by every append, so that finding
// message n costs one seek however long the file is. A message is a record
// and the records that continue it (a long text).
#pragma once

#include <cstdint>
#include <vector>

#include "HistoryFormat.h"

class CHistoryReader;

class CHistoryIndex {
public:
    // Walks the records after the header (the reader stands at the first),
    // up to the header's count or the first record that does not read whole.
    void Build(CHistoryReader& reader, const HistoryHeader& header);
    // A message of `records` records appended at RecordsEnd(), now ending at
    // end; lastNumber is its last record's number.
    void Add(uint64_t end, uint32_t records, uint32_t lastNumber);

    int Messages() const { return static_cast<int>(m_starts.size()); }
    uint32_t Records() const { return m_records; }
    // The first byte of message n's first record (0 <= n <= Messages(): n =
    // Messages() gives the end of the whole records).
    uint64_t Start(int message) const;
    uint64_t RecordsStart() const { return m_recordsStart; }
    uint64_t RecordsEnd() const { return m_end; }
    // Number of the last whole record (0 without one).
    uint32_t LastNumber() const { return m_lastNumber; }
    // Every record the header counts read whole, and they end where the
    // header's total says.
    bool Whole() const { return m_whole; }
    // The last message may go on in a record the header counts that does not
    // read whole: its last record is a full one.
    bool LastCut() const { return m_lastCut; }
    // The last whole record (when there is one).
    const HistoryRecordHead& LastRecord() const { return m_last; }

private:
    std::vector<uint64_t> m_starts;
    uint32_t m_records = 0;
    uint64_t m_recordsStart = 0;
    uint64_t m_end = 0;
    uint32_t m_lastNumber = 0;
    HistoryRecordHead m_last;
    bool m_whole = true;
    bool m_lastCut = false;
};
