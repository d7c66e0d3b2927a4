#include "CHistoryIndex.h"

#include "CHistoryReader.h"

void CHistoryIndex::Build(CHistoryReader& reader, const HistoryHeader& header)
{
    m_starts.clear();
    m_records = 0;
    m_lastNumber = 0;
    m_last = HistoryRecordHead();
    m_lastCut = false;
    m_recordsStart = m_end = reader.Position();
    for (uint32_t i = 0; i < header.count; ++i) {
        const uint64_t at = reader.Position();
        HistoryRecordHead head;
        if (!reader.ReadRecordHead(head)) {
            // Whether a record of a long text was lost cannot be read from
            // what is left of it: a full record before it may have been one.
            m_lastCut = m_records > 0 && m_last.textSize >= HistoryFullText;
            break;
        }
        // A run cut off from its start still reads as a message of its own.
        if (!head.continued || m_starts.empty())
            m_starts.push_back(at);
        ++m_records;
        m_lastNumber = head.number;
        m_last = head;
        m_end = reader.Position();
    }
    m_whole = m_records == header.count && m_end == static_cast<uint64_t>(header.Size()) + header.totalBytes;
}

void CHistoryIndex::Add(uint64_t end, uint32_t records, uint32_t lastNumber)
{
    m_starts.push_back(m_end);
    m_records += records;
    m_end = end;
    m_lastNumber = lastNumber;
    m_lastCut = false;
}

uint64_t CHistoryIndex::Start(int message) const
{
    if (message < 0)
        return m_recordsStart;
    return static_cast<size_t>(message) < m_starts.size() ? m_starts[static_cast<size_t>(message)] : m_end;
}
