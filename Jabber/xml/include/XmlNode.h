// One XML element of the Jabber stream, used in both directions: the parser
// builds trees of them from received bytes, and the stanza code builds
// outgoing elements and writes them with ToUtf8.
//
// Texts and attribute values are kept as plain UTF-16 text; the serialiser
// escapes them, so no producer has to. A node owns its attributes and its
// children. Names keep their prefix ("stream:features"); xmlns is an ordinary
// attribute.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "XmlAttribute.h"

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(const char* name);
    XmlNode(const char* name, const char16_t* text);
    // Text in code page 1251 (ASCII literals in practice).
    XmlNode(const char* name, const char* text);
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    int Depth() const { return m_depth; }
    const std::string& Name() const { return m_name; }
    // Text of the element, or null when it has none.
    const char16_t* Text() const { return m_text ? m_text->c_str() : nullptr; }
    const std::u16string& TextString() const;
    bool HasText() const { return m_text != nullptr; }
    void SetText(std::u16string text);
    void SetName(std::string name) { m_name = std::move(name); }
    bool IsClosed() const { return m_closed; }
    void SetClosed(bool closed) { m_closed = closed; }
    // Written verbatim ahead of the element (the XML declaration).
    void SetPrefixText(const char* prefix) { m_prefix = prefix; }
    // Without text and children the element is written as a bare open tag.
    void SetOpenTagOnly(bool on) { m_openTagOnly = on; }

    // Appends the child, taking ownership, and sets its depth.
    XmlNode* AddChild(XmlNode* child);
    XmlNode* AddChild(std::unique_ptr<XmlNode> child);
    XmlNode* NewChild(const char* name);
    XmlNode* NewChild(const char* name, const char16_t* text);
    XmlNode* NewChild(const char* name, const char* text);
    XmlAttribute* AddAttribute(const char* name, const char16_t* value);
    XmlAttribute* AddAttribute(const char* name, const char* value);
    XmlAttribute* AddAttribute(const char* name, int value);
    XmlAttribute* AddAttribute(std::string name, std::u16string value);
    // Attribute "id" with the value jux_<n>.
    void SetId(int n);
    // Child "query" with the namespace as its xmlns.
    XmlNode* AddQuery(const char16_t* xmlns);

    // Value of the first attribute with exactly that name, or null.
    const char16_t* FindAttribute(const char* name) const;
    // True when the attribute exists and equals the value.
    bool AttributeIs(const char* name, const char16_t* value) const;
    int AttributeCount() const { return static_cast<int>(m_attributes.size()); }
    const XmlAttribute& AttributeAt(int index) const { return m_attributes[static_cast<size_t>(index)]; }

    // The children in document order, for one walk:
    // for (XmlNode* child : node.Children()) ...
    class ChildRange {
    public:
        using Slots = std::vector<std::unique_ptr<XmlNode>>;
        class Iterator {
        public:
            explicit Iterator(Slots::const_iterator at) : m_at(at) {}
            XmlNode* operator*() const { return m_at->get(); }
            Iterator& operator++()
            {
                ++m_at;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

        private:
            Slots::const_iterator m_at;
        };
        explicit ChildRange(const Slots& slots) : m_slots(slots) {}
        Iterator begin() const { return Iterator(m_slots.begin()); }
        Iterator end() const { return Iterator(m_slots.end()); }

    private:
        const Slots& m_slots;
    };
    ChildRange Children() const { return ChildRange(m_children); }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    XmlNode* ChildAt(int index) const { return m_children[static_cast<size_t>(index)].get(); }
    XmlNode* FirstChild() const;
    XmlNode* LastChild() const;
    // The n-th (1-based) child with that name, or null.
    XmlNode* FindChild(const char* name, int n) const;
    XmlNode* FindFirstChild(const char* name) const;
    XmlNode* FindChildWithAttribute(const char* name, const char* attribute, const char16_t* value) const;
    // Takes the child out and deletes it.
    void RemoveChild(XmlNode* child);
    // Deletes every child the predicate picks, in one walk.
    void RemoveChildrenIf(const std::function<bool(const XmlNode&)>& pick);
    // Deletes every child, attribute and the text; keeps name and depth.
    void Clear();

    // The element as UTF-8 with texts and values escaped.
    std::string ToUtf8String() const;
    // The same as a new NUL-terminated buffer; free it with delete[].
    char* ToUtf8() const;

private:
    void Write(std::string& out) const;

    // Most elements have no text: it is held apart, only when there is one.
    std::unique_ptr<std::u16string> m_text;
    std::string m_name;
    const char* m_prefix = nullptr;
    int m_depth = 0;
    bool m_closed = false;
    bool m_openTagOnly = false;
    std::vector<XmlAttribute> m_attributes;
    std::vector<std::unique_ptr<XmlNode>> m_children;
};

// An "iq" element with "type", "to" and "id" in that order, each only when
// given: a numeric id of -1 and a null text id mean none.
std::unique_ptr<XmlNode> MakeIq(const char* type, int id, const char16_t* to);
std::unique_ptr<XmlNode> MakeIq(const char* type, const char16_t* id, const char16_t* to);
