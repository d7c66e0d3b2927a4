// One XML element of the Jabber stream, used in both directions: the parser
// builds trees of them from received bytes, and the stanza code builds
// outgoing elements and writes them with ToUtf8.
//
// Texts and attribute values are kept as plain UTF-16 text; the serialiser
// escapes them, so no producer has to. Names keep their prefix
// ("stream:features"); xmlns is an ordinary attribute.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "XmlAttribute.h"

class XmlDocument;

// A node made with a constructor (or new) heads a tree of its own and owns
// it; the nodes of that tree (children, attributes, text) are 12-byte
// records in the tree's storage and live as long as the tree. A removed
// child's storage goes with the tree.
class XmlNode {
public:
    XmlNode();
    explicit XmlNode(const char* name);
    XmlNode(const char* name, const char16_t* text);
    // Text in code page 1251 (ASCII literals in practice).
    XmlNode(const char* name, const char* text);
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    ~XmlNode();

    std::string_view Name() const;
    // Text of the element, or null when it has none.
    const char16_t* Text() const;
    std::u16string_view TextString() const;
    bool HasText() const;
    void SetText(std::u16string_view text);
    void SetName(std::string_view name);
    bool IsClosed() const;
    void SetClosed(bool closed);
    // For the node that heads a tree: written verbatim ahead of the element
    // (the XML declaration), and, without text and children, the element
    // written as a bare open tag.
    void SetPrefixText(const char* prefix);
    void SetOpenTagOnly(bool on);

    // Appends a copy of the child's tree and deletes the child, which must
    // head a tree of its own (made with new).
    XmlNode* AddChild(XmlNode* child);
    XmlNode* AddChild(std::unique_ptr<XmlNode> child);
    XmlNode* NewChild(std::string_view name);
    XmlNode* NewChild(const char* name) { return NewChild(std::string_view(name ? name : "")); }
    XmlNode* NewChild(const char* name, const char16_t* text);
    XmlNode* NewChild(const char* name, const char* text);
    void AddAttribute(const char* name, const char16_t* value);
    void AddAttribute(const char* name, const char* value);
    void AddAttribute(const char* name, int value);
    void AddAttribute(std::string_view name, std::u16string_view value);
    // Attribute "id" with the value jux_<n>.
    void SetId(int n);
    // Child "query" with the namespace as its xmlns.
    XmlNode* AddQuery(const char16_t* xmlns);

    // Value of the first attribute with exactly that name, or null.
    const char16_t* FindAttribute(const char* name) const;
    // True when the attribute exists and equals the value.
    bool AttributeIs(const char* name, const char16_t* value) const;
    int AttributeCount() const;
    XmlAttribute AttributeAt(int index) const;

    // The children in document order, for one walk:
    // for (XmlNode* child : node.Children()) ...
    class ChildRange {
    public:
        class Iterator {
        public:
            Iterator(XmlNode* at, XmlNode* last) : m_at(at), m_last(last) {}
            XmlNode* operator*() const { return m_at; }
            Iterator& operator++()
            {
                m_at = m_at == m_last ? nullptr : m_at->Next();
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

        private:
            XmlNode* m_at;
            XmlNode* m_last;
        };
        ChildRange(XmlNode* first, XmlNode* last) : m_first(first), m_last(last) {}
        Iterator begin() const { return Iterator(m_first, m_last); }
        Iterator end() const { return Iterator(nullptr, nullptr); }

    private:
        XmlNode* m_first;
        XmlNode* m_last;
    };
    ChildRange Children() const;
    int ChildCount() const;
    XmlNode* ChildAt(int index) const;
    XmlNode* FirstChild() const;
    XmlNode* LastChild() const;
    // The n-th (1-based) child with that name, or null.
    XmlNode* FindChild(const char* name, int n) const;
    XmlNode* FindFirstChild(const char* name) const;
    XmlNode* FindChildWithAttribute(const char* name, const char* attribute, const char16_t* value) const;
    // Takes the child out of the list.
    void RemoveChild(XmlNode* child);
    // Takes out every child the predicate picks, in one walk.
    void RemoveChildrenIf(const std::function<bool(const XmlNode&)>& pick);
    // Takes out every child, attribute and the text; keeps the name. A node
    // that heads a tree empties its storage.
    void Clear();

    // A deep copy that heads a tree of its own.
    std::unique_ptr<XmlNode> Clone() const;

    // The element as UTF-8 with texts and values escaped.
    std::string ToUtf8String() const;
    // The same as a new NUL-terminated buffer; free it with delete[].
    char* ToUtf8() const;

    // The tree's storage; for the parser.
    XmlDocument& Document() const;

private:
    friend class XmlDocument;
    struct RecordWords {
        uint32_t name;
        uint32_t next;
        uint32_t down;
    };
    explicit XmlNode(RecordWords words) : m_name(words.name), m_next(words.next), m_down(words.down) {}

    // The record that holds this element's words: itself, or record 0 of
    // the tree it heads.
    XmlNode& Self() const;
    XmlNode* Next() const;
    // The attribute or text record after the given one (null: the first),
    // or null when there is no more.
    XmlNode* NextLeading(const XmlNode* after) const;
    XmlNode* FirstElement() const;
    XmlNode* LastElement() const;
    XmlNode* TextRecordOf() const;
    void InsertLeading(uint32_t word, uint32_t ref);
    XmlNode* Append(uint32_t id);
    // Fills this empty element with a copy of the source's content.
    void CopyFrom(const XmlNode& source);
    void Write(std::string& out) const;

    // Flags in the top bits of m_name, a string reference below. A handle
    // (a node that heads a tree) holds the tree's address in m_next/m_down.
    // An element's m_down is the last record of its list (attributes and
    // text first, then children), whose m_next closes the ring; an
    // attribute's or a text's m_down is the reference of its value.
    static constexpr uint32_t Handle = 1u << 31;
    static constexpr uint32_t Attribute = 1u << 30;
    static constexpr uint32_t TextRecord = 1u << 29;
    static constexpr uint32_t Closed = 1u << 28;
    static constexpr uint32_t RefMask = Closed - 1;
    static bool IsLeading(uint32_t word) { return (word & (Attribute | TextRecord)) != 0; }

    uint32_t m_name = 0;
    uint32_t m_next = 0;
    uint32_t m_down = 0;
};

// An "iq" element with "type", "to" and "id" in that order, each only when
// given: a numeric id of -1 and a null text id mean none.
std::unique_ptr<XmlNode> MakeIq(const char* type, int id, const char16_t* to);
std::unique_ptr<XmlNode> MakeIq(const char* type, const char16_t* id, const char16_t* to);
