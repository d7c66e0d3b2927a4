// The storage of one element tree. Records (elements, attributes, texts) are
// 12-byte XmlNode objects in blocks aligned to their size, so a record finds
// its tree from the header of the block it lies in; they refer to each other
// by number. Names and texts go to a pool of blocks filled in turn; names
// that recur are stored once. Nothing is freed piece by piece: what a tree
// drops stays until the tree goes, or until it is rewound to a mark taken
// before it was made.
//
// Record 0 is the element the tree was made for; it is in no list, so 0
// also stands for "none" in links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XmlNode.h"

class XmlDocument {
public:
    static constexpr size_t BlockBytes = 2048;
    static constexpr uint32_t NoString = 0;

    // What the tree held at one moment; Rewind returns it to that.
    struct Mark {
        uint32_t records = 0;
        size_t stringBlocks = 0;
        size_t stringUsed = 0;
    };

    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The tree of a record in a block (never of a tree's handle).
    static XmlDocument& Of(const XmlNode* record);

    XmlNode* Record(uint32_t id) const;
    uint32_t IdOf(const XmlNode* record) const;
    // A new record with the given words; its id.
    uint32_t NewRecord(uint32_t name, uint32_t next, uint32_t down);

    // Names: UTF-8, NUL-terminated. Texts: UTF-16 with their length ahead.
    uint32_t AddName(std::string_view name);
    uint32_t AddText(std::u16string_view text);
    std::string_view NameAt(uint32_t ref) const;
    const char16_t* TextAt(uint32_t ref) const;
    std::u16string_view TextViewAt(uint32_t ref) const;
    // Overwrites the text in place when it has room there; false otherwise.
    bool ReplaceText(uint32_t ref, std::u16string_view text);

    Mark Take() const;
    void Rewind(const Mark& mark);
    // Back to record 0 alone, without name.
    void Reset();

    // Written ahead of record 0; record 0 written as a bare open tag.
    const char* Prefix() const { return m_prefix; }
    void SetPrefix(const char* prefix) { m_prefix = prefix; }
    bool OpenTagOnly() const { return m_openTagOnly; }
    void SetOpenTagOnly(bool on) { m_openTagOnly = on; }

private:
    struct BlockHeader {
        XmlDocument* document;
        uint32_t firstId;
    };
    struct StringBlock {
        char* bytes;
        size_t size;
        size_t used;
    };
    static constexpr size_t HeaderBytes = 16;
    static constexpr uint32_t PerBlock = (BlockBytes - HeaderBytes) / sizeof(XmlNode);
    static constexpr uint32_t OffsetBits = 11;  // BlockBytes == 1 << OffsetBits
    static constexpr uint32_t MaxStringBlocks = 1u << (28 - OffsetBits);
    static constexpr size_t NameCacheSize = 32;

    // Room for size bytes at the alignment; its reference, 0 when the pool
    // is out of references.
    uint32_t Allocate(size_t size, size_t alignment);
    char* At(uint32_t ref) const;
    // The length, the units and a terminator, at a reference with room.
    void WriteText(uint32_t ref, std::u16string_view text);
    void FreeRecordBlocksFrom(size_t count);
    void FreeStringBlocksFrom(size_t count);

    std::vector<char*> m_recordBlocks;
    uint32_t m_records = 0;
    std::vector<StringBlock> m_stringBlocks;
    uint32_t m_names[NameCacheSize] = {};
    const char* m_prefix = nullptr;
    bool m_openTagOnly = false;
};
