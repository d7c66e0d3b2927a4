/*
 * Hands out the records and strings of one element tree and turns their numbers back into
 * addresses. Records fill fixed-size blocks in order, so an id splits into a block and a slot; a
 * string reference packs a block index above an offset. Blocks do not move when more are added, so
 * pointers to records and strings hold until Rewind, Reset or the destructor frees their block.
 * Rewind undoes allocation only: the caller must first unlink dropped records and strings from
 * whatever it keeps.
 */
#include "XmlDocument.h"

#include <cstdlib>
#include <cstring>
#include <new>

static_assert(sizeof(XmlNode) == 12, "a record is three words");
static_assert(XmlDocument::BlockBytes == (size_t{1} << 11), "string references hold 11 offset bits");

XmlDocument::XmlDocument()
{
    // Makes record 0 at once, since a handle reads and writes it without checking that it exists.
    NewRecord(0, 0, 0);
}

XmlDocument::~XmlDocument()
{
    FreeRecordBlocksFrom(0);
    FreeStringBlocksFrom(0);
}

// Clearing the low 11 address bits gives the start of the 2048-byte block, where the header names
// the tree. A handle lies outside such blocks, so passing one would read unrelated memory.
XmlDocument& XmlDocument::Of(const XmlNode* record)
{
    auto base = reinterpret_cast<uintptr_t>(record) & ~uintptr_t{BlockBytes - 1};
    return *reinterpret_cast<const BlockHeader*>(base)->document;
}

XmlNode* XmlDocument::Record(uint32_t id) const
{
    // A block holds (2048 - 16) / 12 = 169 records, so id 200 is slot 31 of block 1, at byte 16 +
    // 31 * 12 = 388.
    char* block = m_recordBlocks[id / PerBlock];
    return reinterpret_cast<XmlNode*>(block + HeaderBytes + (id % PerBlock) * sizeof(XmlNode));
}

uint32_t XmlDocument::IdOf(const XmlNode* record) const
{
    auto at = reinterpret_cast<uintptr_t>(record);
    auto base = at & ~uintptr_t{BlockBytes - 1};
    const auto* header = reinterpret_cast<const BlockHeader*>(base);
    return header->firstId + static_cast<uint32_t>((at - base - HeaderBytes) / sizeof(XmlNode));
}

uint32_t XmlDocument::NewRecord(uint32_t name, uint32_t next, uint32_t down)
{
    // True when all blocks are full: with 169 records and one block, 169 / 169 equals 1, and the
    // new block's firstId becomes 169.
    if (m_records / PerBlock == m_recordBlocks.size()) {
        // The block must be aligned to its own size, or the masking in Of and IdOf would miss the
        // header.
        void* block = std::aligned_alloc(BlockBytes, BlockBytes);
        if (!block)
            throw std::bad_alloc();
        new (block) BlockHeader{this, m_records};
        m_recordBlocks.push_back(static_cast<char*>(block));
    }
    uint32_t id = m_records++;
    new (Record(id)) XmlNode(XmlNode::RecordWords{name, next, down});
    return id;
}

uint32_t XmlDocument::Allocate(size_t size, size_t alignment)
{
    if (m_stringBlocks.empty()) {
        // Offset 0 of block 0 would be reference 0, which means "none".
        m_stringBlocks.push_back(StringBlock{new char[BlockBytes], BlockBytes, 4});
    }
    StringBlock& last = m_stringBlocks.back();
    // Rounds up to the alignment, a power of two: with 7 bytes used and alignment 4, the string
    // starts at 8.
    size_t at = (last.used + alignment - 1) & ~(alignment - 1);
    // A block made to measure for a long string takes nothing more, because offsets past 2047 do
    // not fit the reference.
    if (last.size == BlockBytes && at + size <= BlockBytes) {
        last.used = at + size;
        return static_cast<uint32_t>(((m_stringBlocks.size() - 1) << OffsetBits) | at);
    }
    if (m_stringBlocks.size() >= MaxStringBlocks)
        return NoString;
    // A long string has a block of its own.
    size_t blockSize = size > BlockBytes / 2 ? size : BlockBytes;
    m_stringBlocks.push_back(StringBlock{new char[blockSize], blockSize, size});
    return static_cast<uint32_t>((m_stringBlocks.size() - 1) << OffsetBits);
}

char* XmlDocument::At(uint32_t ref) const
{
    // Reference 2056 is block 1, offset 8.
    const StringBlock& block = m_stringBlocks[ref >> OffsetBits];
    return block.bytes + (ref & ((1u << OffsetBits) - 1));
}

uint32_t XmlDocument::AddName(std::string_view name)
{
    if (name.empty())
        return NoString;
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // The hash only chooses one of 32 slots. The name itself is compared, so a collision costs a
    // second copy in the pool, never a wrong name.
    uint32_t& cached = m_names[hash % NameCacheSize];
    if (cached != NoString && NameAt(cached) == name)
        return cached;
    uint32_t ref = Allocate(name.size() + 1, 1);
    if (ref == NoString)
        return NoString;
    char* bytes = At(ref);
    std::memcpy(bytes, name.data(), name.size());
    bytes[name.size()] = '\0';
    cached = ref;
    return ref;
}

uint32_t XmlDocument::AddText(std::u16string_view text)
{
    // Empty text takes no storage; TextAt gives an empty string for its reference 0. A text too
    // long for the size arithmetic gets the same reference.
    if (text.empty() || text.size() > UINT32_MAX / 4)
        return NoString;
    uint32_t ref = Allocate(sizeof(uint32_t) + (text.size() + 1) * sizeof(char16_t), alignof(uint32_t));
    if (ref != NoString)
        WriteText(ref, text);
    return ref;
}

void XmlDocument::WriteText(uint32_t ref, std::u16string_view text)
{
    char* bytes = At(ref);
    auto length = static_cast<uint32_t>(text.size());
    std::memcpy(bytes, &length, sizeof length);
    std::memcpy(bytes + sizeof length, text.data(), text.size() * sizeof(char16_t));
    std::memset(bytes + sizeof length + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
}

std::string_view XmlDocument::NameAt(uint32_t ref) const
{
    return ref == NoString ? std::string_view() : std::string_view(At(ref));
}

const char16_t* XmlDocument::TextAt(uint32_t ref) const
{
    return ref == NoString ? u"" : reinterpret_cast<const char16_t*>(At(ref) + sizeof(uint32_t));
}

std::u16string_view XmlDocument::TextViewAt(uint32_t ref) const
{
    if (ref == NoString)
        return std::u16string_view();
    uint32_t length = 0;
    std::memcpy(&length, At(ref), sizeof length);
    return std::u16string_view(TextAt(ref), length);
}

bool XmlDocument::ReplaceText(uint32_t ref, std::u16string_view text)
{
    // Room is judged by the current length, so a text of 5 units cut to 2 no longer has room for
    // 4.
    if (ref == NoString || text.empty() || text.size() > TextViewAt(ref).size())
        return false;
    WriteText(ref, text);
    return true;
}

XmlDocument::Mark XmlDocument::Take() const
{
    return Mark{m_records, m_stringBlocks.size(), m_stringBlocks.empty() ? 0 : m_stringBlocks.back().used};
}

void XmlDocument::Rewind(const Mark& mark)
{
    // Record 0 survives every rewind, even to an empty mark.
    m_records = mark.records < 1 ? 1 : mark.records;
    FreeRecordBlocksFrom((m_records + PerBlock - 1) / PerBlock);
    FreeStringBlocksFrom(mark.stringBlocks);
    if (!m_stringBlocks.empty())
        m_stringBlocks.back().used = mark.stringUsed;
    // Cached references may point at strings just dropped, so the cache starts over.
    std::memset(m_names, 0, sizeof m_names);
}

void XmlDocument::Reset()
{
    Rewind(Mark{});
    // Rewind keeps the words of record 0, so its name, flags and list are cleared here. The prefix
    // and the open-tag setting stay.
    new (Record(0)) XmlNode(XmlNode::RecordWords{0, 0, 0});
}

void XmlDocument::FreeRecordBlocksFrom(size_t count)
{
    while (m_recordBlocks.size() > count) {
        // Records need no destructor call: none carries the Handle flag, so none owns anything.
        std::free(m_recordBlocks.back());
        m_recordBlocks.pop_back();
    }
}

void XmlDocument::FreeStringBlocksFrom(size_t count)
{
    while (m_stringBlocks.size() > count) {
        delete[] m_stringBlocks.back().bytes;
        m_stringBlocks.pop_back();
    }
}
