/*
 * Implements both kinds of element behind one class: a handle that owns a tree's storage, and a
 * record inside it. Methods go through Self to reach the words that hold the element, and through
 * Document to reach its storage. Each element keeps one ring of records, attributes and text first
 * and children after; it points at the last, whose link leads to the first. Insertion, removal and
 * copying must keep that order and close the ring, because the lookups and Write stop at the first
 * child when they read attributes and text.
 */
#include "XmlNode.h"

#include <cstring>

#include "CJuxString.h"
#include "XmlDocument.h"
#include "XmlText.h"

namespace {

std::u16string FromCodePage1251(const char* text)
{
    // Null becomes empty text here. Callers for which null means "no text" test for it first;
    // AddAttribute does not, and stores an empty value.
    if (!text)
        return std::u16string();
    CJuxString converted(text, 1251);
    const WCHAR* units = converted.GetUnits();
    return units ? std::u16string(units, static_cast<size_t>(converted.GetLength())) : std::u16string();
}

}  // namespace

XmlNode::XmlNode() : XmlNode(static_cast<const char*>(nullptr)) {}

XmlNode::XmlNode(const char* name)
{
    // The handle keeps only the tree's address, split over two words: 0x7F1234567890 gives m_next
    // 0x34567890 and m_down 0x7F12. Name and content go to record 0, so the handle's own m_name
    // holds nothing but the flag.
    auto* document = new XmlDocument();
    auto address = reinterpret_cast<uintptr_t>(document);
    m_name = Handle;
    m_next = static_cast<uint32_t>(address);
    m_down = static_cast<uint32_t>(address >> 32);
    if (name && *name)
        document->Record(0)->m_name = document->AddName(name);
}

XmlNode::XmlNode(const char* name, const char16_t* text) : XmlNode(name)
{
    if (text)
        SetText(text);
}

XmlNode::XmlNode(const char* name, const char* text) : XmlNode(name)
{
    if (text)
        SetText(FromCodePage1251(text));
}

XmlNode::~XmlNode()
{
    // Only a handle owns storage; a record goes when its tree frees the blocks.
    if (m_name & Handle)
        delete &Document();
}

XmlDocument& XmlNode::Document() const
{
    if (m_name & Handle)
        return *reinterpret_cast<XmlDocument*>((static_cast<uintptr_t>(m_down) << 32) | m_next);
    return XmlDocument::Of(this);
}

// Each read or change of an element's name, flags or list has to start here, because in a handle
// m_next and m_down are halves of an address, not record ids.
XmlNode& XmlNode::Self() const
{
    if (m_name & Handle)
        return *Document().Record(0);
    return const_cast<XmlNode&>(*this);
}

XmlNode* XmlNode::Next() const
{
    // For records only: it looks up the block header and takes m_next as an id, neither of which
    // holds for a handle.
    return XmlDocument::Of(this).Record(m_next);
}

std::string_view XmlNode::Name() const
{
    return Document().NameAt(Self().m_name & RefMask);
}

void XmlNode::SetName(std::string_view name)
{
    XmlNode& self = Self();
    // The flag bits are kept, so renaming does not reopen a closed element. The old name stays in
    // the pool.
    self.m_name = (self.m_name & ~RefMask) | Document().AddName(name);
}

bool XmlNode::IsClosed() const
{
    return (Self().m_name & Closed) != 0;
}

void XmlNode::SetClosed(bool closed)
{
    XmlNode& self = Self();
    self.m_name = closed ? self.m_name | Closed : self.m_name & ~Closed;
}

void XmlNode::SetPrefixText(const char* prefix)
{
    // The tree keeps the pointer, not a copy, so the text must outlive every write of it. On a
    // record the call does nothing.
    if (m_name & Handle)
        Document().SetPrefix(prefix);
}

void XmlNode::SetOpenTagOnly(bool on)
{
    if (m_name & Handle)
        Document().SetOpenTagOnly(on);
}

// The given record must belong to this element's own list, since the end is recognised by
// comparing with that list's last record.
XmlNode* XmlNode::NextLeading(const XmlNode* after) const
{
    const XmlNode& self = Self();
    if (!self.m_down)
        return nullptr;
    XmlDocument& document = Document();
    XmlNode* last = document.Record(self.m_down);
    XmlNode* at = nullptr;
    if (!after)
        at = document.Record(last->m_next);
    else if (after != last)
        at = document.Record(after->m_next);
    // Attributes and text precede all children, so the first child ends the walk.
    return at && IsLeading(at->m_name) ? at : nullptr;
}

XmlNode* XmlNode::TextRecordOf() const
{
    for (XmlNode* record = NextLeading(nullptr); record; record = NextLeading(record)) {
        if (record->m_name & TextRecord)
            return record;
    }
    return nullptr;
}

const char16_t* XmlNode::Text() const
{
    XmlNode* record = TextRecordOf();
    // A text record with empty content gives an empty string, not null; null means there is no
    // such record.
    return record ? Document().TextAt(record->m_down) : nullptr;
}

std::u16string_view XmlNode::TextString() const
{
    XmlNode* record = TextRecordOf();
    return record ? Document().TextViewAt(record->m_down) : std::u16string_view();
}

bool XmlNode::HasText() const
{
    return TextRecordOf() != nullptr;
}

void XmlNode::SetText(std::u16string_view text)
{
    XmlDocument& document = Document();
    // An existing record is reused, so an element has at most one text. Setting empty text keeps
    // the record with reference 0: HasText stays true and Write emits separate start and end tags.
    if (XmlNode* record = TextRecordOf()) {
        if (!document.ReplaceText(record->m_down, text))
            record->m_down = document.AddText(text);
        return;
    }
    InsertLeading(TextRecord, document.AddText(text));
}

// The word holds the record's flag and, for an attribute, its name reference; ref is the value.
// The record goes behind the existing attributes and text but ahead of the children.
void XmlNode::InsertLeading(uint32_t word, uint32_t ref)
{
    XmlNode& self = Self();
    XmlDocument& document = Document();
    uint32_t id = document.NewRecord(word, 0, ref);
    XmlNode* record = document.Record(id);
    XmlNode* last = self.m_down ? document.Record(self.m_down) : nullptr;
    if (!last || IsLeading(last->m_name)) {
        Append(id);  // no children yet: the end is right
        return;
    }
    XmlNode* before = nullptr;
    for (XmlNode* at = NextLeading(nullptr); at; at = NextLeading(at))
        before = at;
    // With children only, the new record goes between the last and the first, and m_down stays.
    // For the ring 5, 6 with m_down 6, adding 7 links 6 to 7 and 7 to 5, so walks now start at 7.
    if (!before) {
        record->m_next = last->m_next;
        last->m_next = id;
    } else {
        record->m_next = before->m_next;
        before->m_next = id;
    }
}

// Puts the record at the end of the ring and makes it the last. An attribute or text may come this
// way only while there are no children, which InsertLeading checks.
XmlNode* XmlNode::Append(uint32_t id)
{
    XmlNode& self = Self();
    XmlDocument& document = Document();
    XmlNode* record = document.Record(id);
    if (!self.m_down) {
        // A single record links to itself, so the last one's link leads to the first even in a
        // list of one.
        record->m_next = id;
    } else {
        XmlNode* last = document.Record(self.m_down);
        record->m_next = last->m_next;
        last->m_next = id;
    }
    self.m_down = id;
    return record;
}

// References mean something only within their own tree, so each name and value is stored anew
// here. Attributes and text are copied before the children, which keeps their order and lets each
// one be appended directly. The prefix and open-tag setting belong to the tree and are not copied.
// The recursion goes as deep as the source's nesting.
void XmlNode::CopyFrom(const XmlNode& source)
{
    XmlDocument& document = Document();
    XmlDocument& from = source.Document();
    SetName(source.Name());
    SetClosed(source.IsClosed());
    for (XmlNode* record = source.NextLeading(nullptr); record; record = source.NextLeading(record)) {
        uint32_t value = document.AddText(from.TextViewAt(record->m_down));
        if (record->m_name & TextRecord)
            InsertLeading(TextRecord, value);
        else
            InsertLeading(Attribute | document.AddName(from.NameAt(record->m_name & RefMask)), value);
    }
    for (XmlNode* child : source.Children()) {
        XmlNode* copy = Append(document.NewRecord(0, 0, 0));
        copy->CopyFrom(*child);
    }
}

std::unique_ptr<XmlNode> XmlNode::Clone() const
{
    auto copy = std::make_unique<XmlNode>();
    copy->CopyFrom(*this);
    return copy;
}

XmlNode* XmlNode::AddChild(XmlNode* child)
{
    // The child is deleted when the call ends, so the caller must go on with the returned copy;
    // pointers into the child's old tree are no longer valid.
    return AddChild(std::unique_ptr<XmlNode>(child));
}

XmlNode* XmlNode::AddChild(std::unique_ptr<XmlNode> child)
{
    if (!child)
        return nullptr;
    XmlNode* copy = Append(Document().NewRecord(0, 0, 0));
    copy->CopyFrom(*child);
    return copy;
}

XmlNode* XmlNode::NewChild(std::string_view name)
{
    XmlDocument& document = Document();
    return Append(document.NewRecord(document.AddName(name), 0, 0));
}

XmlNode* XmlNode::NewChild(const char* name, const char16_t* text)
{
    XmlNode* child = NewChild(name);
    if (text)
        child->SetText(text);
    return child;
}

XmlNode* XmlNode::NewChild(const char* name, const char* text)
{
    XmlNode* child = NewChild(name);
    if (text)
        child->SetText(FromCodePage1251(text));
    return child;
}

// Adds without looking for the name. A second attribute of the same name is kept and written too,
// while FindAttribute goes on giving the first.
void XmlNode::AddAttribute(std::string_view name, std::u16string_view value)
{
    XmlDocument& document = Document();
    InsertLeading(Attribute | document.AddName(name), document.AddText(value));
}

void XmlNode::AddAttribute(const char* name, const char16_t* value)
{
    // A null value still adds the attribute, with empty text.
    AddAttribute(std::string_view(name ? name : ""), std::u16string_view(value ? value : u""));
}

void XmlNode::AddAttribute(const char* name, const char* value)
{
    AddAttribute(std::string_view(name ? name : ""), FromCodePage1251(value));
}

void XmlNode::AddAttribute(const char* name, int value)
{
    std::string digits = std::to_string(value);
    AddAttribute(std::string_view(name ? name : ""), std::u16string(digits.begin(), digits.end()));
}

void XmlNode::SetId(int n)
{
    std::string id = "jux_" + std::to_string(n);
    // Appends like any attribute, so a second call adds a second "id" instead of changing the
    // first.
    AddAttribute("id", std::u16string(id.begin(), id.end()));
}

XmlNode* XmlNode::AddQuery(const char16_t* xmlns)
{
    XmlNode* query = NewChild("query");
    query->AddAttribute("xmlns", xmlns);
    return query;
}

// Compares the whole stored name, prefix included, so "lang" does not find "xml:lang". An
// attribute with an empty value gives an empty string, which differs from the null for a missing
// one.
const char16_t* XmlNode::FindAttribute(const char* name) const
{
    if (!name)
        return nullptr;
    XmlDocument& document = Document();
    std::string_view wanted(name);
    for (XmlNode* record = NextLeading(nullptr); record; record = NextLeading(record)) {
        if ((record->m_name & Attribute) && document.NameAt(record->m_name & RefMask) == wanted)
            return document.TextAt(record->m_down);
    }
    return nullptr;
}

bool XmlNode::AttributeIs(const char* name, const char16_t* value) const
{
    const char16_t* found = FindAttribute(name);
    // A null value matches nothing, not even a missing attribute.
    return found && value && std::u16string_view(found) == std::u16string_view(value);
}

int XmlNode::AttributeCount() const
{
    int count = 0;
    for (XmlNode* record = NextLeading(nullptr); record; record = NextLeading(record))
        count += (record->m_name & Attribute) ? 1 : 0;
    return count;
}

XmlAttribute XmlNode::AttributeAt(int index) const
{
    XmlDocument& document = Document();
    for (XmlNode* record = NextLeading(nullptr); record; record = NextLeading(record)) {
        // The index drops only on attribute records, so a text record between them is not counted.
        // An index out of range falls through to empty views.
        if ((record->m_name & Attribute) && index-- == 0)
            return XmlAttribute{document.NameAt(record->m_name & RefMask), document.TextViewAt(record->m_down)};
    }
    return XmlAttribute{};
}

XmlNode* XmlNode::FirstElement() const
{
    const XmlNode& self = Self();
    if (!self.m_down)
        return nullptr;
    XmlDocument& document = Document();
    XmlNode* last = document.Record(self.m_down);
    XmlNode* at = document.Record(last->m_next);
    while (IsLeading(at->m_name)) {
        // Reaching the last record while still on attributes or text means there are no children;
        // without this test the walk would circle the ring forever.
        if (at == last)
            return nullptr;
        at = document.Record(at->m_next);
    }
    return at;
}

XmlNode* XmlNode::LastElement() const
{
    const XmlNode& self = Self();
    if (!self.m_down)
        return nullptr;
    XmlNode* last = Document().Record(self.m_down);
    // Children come last, so if the last record is an attribute or text there is no child at all.
    return IsLeading(last->m_name) ? nullptr : last;
}

XmlNode::ChildRange XmlNode::Children() const
{
    // The range fixes its last child now, so children appended during a walk are not visited by
    // it.
    XmlNode* first = FirstElement();
    return ChildRange(first, first ? LastElement() : nullptr);
}

int XmlNode::ChildCount() const
{
    int count = 0;
    for (XmlNode* child : Children()) {
        (void)child;
        ++count;
    }
    return count;
}

XmlNode* XmlNode::ChildAt(int index) const
{
    for (XmlNode* child : Children()) {
        if (index-- == 0)
            return child;
    }
    return nullptr;
}

XmlNode* XmlNode::FirstChild() const
{
    return FirstElement();
}

XmlNode* XmlNode::LastChild() const
{
    return LastElement();
}

XmlNode* XmlNode::FindChild(const char* name, int n) const
{
    if (n < 1 || !name || !*name)
        return nullptr;
    std::string_view wanted(name);
    for (XmlNode* child : Children()) {
        // n drops only on a name match: for children a, b, a and n = 2, the first a leaves 1, b
        // changes nothing, and the second a is returned.
        if (child->Name() == wanted && --n == 0)
            return child;
    }
    return nullptr;
}

XmlNode* XmlNode::FindFirstChild(const char* name) const
{
    return FindChild(name, 1);
}

XmlNode* XmlNode::FindChildWithAttribute(const char* name, const char* attribute, const char16_t* value) const
{
    if (!name)
        return nullptr;
    std::string_view wanted(name);
    for (XmlNode* child : Children()) {
        if (child->Name() == wanted && child->AttributeIs(attribute, value))
            return child;
    }
    return nullptr;
}

// The child is matched by address among this element's direct records; a deeper descendant or a
// child already taken out changes nothing. Its storage stays in use until the tree goes or is
// rewound.
void XmlNode::RemoveChild(XmlNode* child)
{
    XmlNode& self = Self();
    if (!child || !self.m_down)
        return;
    XmlDocument& document = Document();
    XmlNode* last = document.Record(self.m_down);
    // Starting from the last record gives the first one a predecessor too. Removing 3 from the
    // ring 1, 2, 3 links 2 to 1 and moves m_down to 2.
    XmlNode* before = last;
    for (XmlNode* at = document.Record(last->m_next);; at = document.Record(at->m_next)) {
        if (at == child) {
            if (at == before)
                self.m_down = 0;  // it was the only record
            else {
                before->m_next = at->m_next;
                if (at == last)
                    self.m_down = document.IdOf(before);
            }
            return;
        }
        if (at == last)
            return;
        before = at;
    }
}

// Relinks the kept records in their old order as it walks. The predicate must not change this
// element's list, because the ring is whole again only after the loop.
void XmlNode::RemoveChildrenIf(const std::function<bool(const XmlNode&)>& pick)
{
    XmlNode& self = Self();
    if (!self.m_down)
        return;
    XmlDocument& document = Document();
    XmlNode* last = document.Record(self.m_down);
    uint32_t firstKept = 0;
    XmlNode* lastKept = nullptr;
    for (XmlNode* at = document.Record(last->m_next); at;) {
        XmlNode* next = at == last ? nullptr : document.Record(at->m_next);
        // Attributes and text are kept without asking the predicate.
        if (IsLeading(at->m_name) || !pick(*at)) {
            uint32_t id = document.IdOf(at);
            if (lastKept)
                lastKept->m_next = id;
            else
                firstKept = id;
            lastKept = at;
        }
        at = next;
    }
    if (lastKept) {
        // Closes the ring again: if 3 and 4 are dropped from 1, 2, 3, 4, then 2 links back to 1
        // and m_down becomes 2.
        lastKept->m_next = firstKept;
        self.m_down = document.IdOf(lastKept);
    } else {
        self.m_down = 0;
    }
}

void XmlNode::Clear()
{
    if (m_name & Handle) {
        // The name is copied out first, because Reset frees the pool that the view points into.
        std::string name(Name());
        Document().Reset();
        SetName(name);
        return;
    }
    // For a record the content is only unlinked; its storage remains with the tree. The closed
    // flag goes in both cases.
    m_down = 0;
    m_name &= ~Closed;
}

void XmlNode::Write(std::string& out) const
{
    XmlDocument& document = Document();
    // Children are records, never handles, so the prefix and the bare open tag apply only to the
    // element that heads the tree.
    bool heads = (m_name & Handle) != 0;
    if (heads && document.Prefix())
        out += document.Prefix();
    std::string_view name = Name();
    out += '<';
    out += name;
    const XmlNode* text = nullptr;
    for (XmlNode* record = NextLeading(nullptr); record; record = NextLeading(record)) {
        if (record->m_name & TextRecord) {
            // The text is held back until the start tag is complete, since attributes may follow
            // it in the list. It is then written ahead of all children, whatever the order in
            // which they were added.
            text = record;
            continue;
        }
        out += ' ';
        out += document.NameAt(record->m_name & RefMask);
        out += "='";
        // Values stand in single quotes, so the escaping has to cover the apostrophe as well.
        XmlText::AppendEscaped(document.TextViewAt(record->m_down), out);
        out += '\'';
    }
    if (text || FirstElement()) {
        out += '>';
        if (text)
            XmlText::AppendEscaped(document.TextViewAt(text->m_down), out);
        for (const XmlNode* child : Children())
            child->Write(out);
        out += "</";
        out += name;
        out += '>';
    } else {
        out += heads && document.OpenTagOnly() ? ">" : "/>";
    }
}

std::string XmlNode::ToUtf8String() const
{
    std::string out;
    Write(out);
    return out;
}

char* XmlNode::ToUtf8() const
{
    std::string text = ToUtf8String();
    char* buffer = new char[text.size() + 1];
    // Copies size + 1 bytes to take the terminator along.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

std::unique_ptr<XmlNode> MakeIq(const char* type, int id, const char16_t* to)
{
    auto iq = std::make_unique<XmlNode>("iq");
    if (type)
        iq->AddAttribute("type", type);
    if (to)
        iq->AddAttribute("to", to);
    // Only -1 means no id; other negative numbers are written, so -2 gives "jux_-2".
    if (id != -1)
        iq->SetId(id);
    return iq;
}

std::unique_ptr<XmlNode> MakeIq(const char* type, const char16_t* id, const char16_t* to)
{
    auto iq = std::make_unique<XmlNode>("iq");
    if (type)
        iq->AddAttribute("type", type);
    if (to)
        iq->AddAttribute("to", to);
    // The text id is used exactly as given, without the "jux_" that SetId puts ahead of a number.
    // An empty one still adds the attribute.
    if (id)
        iq->AddAttribute("id", id);
    return iq;
}
