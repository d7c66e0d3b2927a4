/*
 * Turns a stream of XML bytes into a node tree, piece by piece, and reports elements at depths 1
 * and 2 through callbacks. Feed uses what is whole, returns the number of bytes used and keeps no
 * copy of the rest, so the caller must offer the unused tail again with more data behind it.
 * ApplyTag grows and shrinks m_open, the path of open elements with m_root at the bottom, and
 * Completed reports a finished element and then removes it. A depth 2 element that outgrows
 * MaxStanzaBytes is cut from the tree, and SkipStep passes over its remainder.
 */
#include "XmlParser.h"

#include <cstring>

#include "XmlText.h"

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// White space that separates names and attributes.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of a comment that starts at here ("<!--"), or null when it is not whole.
const char* CommentEnd(const char* here, size_t left)
{
    // Starts past the opening "<!--", so its own dashes cannot serve as the end. After a dash that
    // does not fit, the search resumes one byte later: in "<!--a--->" the dash at 5 fails, the one
    // at 6 fits, and the end is here + 9.
    for (size_t i = 4; i + 3 <= left; ++i) {
        const char* dash = static_cast<const char*>(std::memchr(here + i, '-', left - i));
        if (!dash || static_cast<size_t>(dash - here) + 3 > left)
            break;
        if (dash[1] == '-' && dash[2] == '>')
            return dash + 3;
        i = static_cast<size_t>(dash - here);
    }
    return nullptr;
}

// The offset of the '>' that ends the tag at here (the first outside
// quotes), 0 when it has not arrived.
size_t TagEnd(const char* here, size_t left)
{
    char quote = 0;
    // Starting at 1 leaves 0 free to mean "not found". In "<a b='x>y'>" the '>' at 7 is inside
    // quotes, so the result is 10.
    for (size_t i = 1; i < left; ++i) {
        char c = here[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return 0;
}

}  // namespace

XmlParser::XmlParser()
{
    m_open.reserve(16);
    m_open.push_back(&m_root);
}

XmlParser::~XmlParser() = default;

void XmlParser::Init()
{
    Reset();
}

void XmlParser::Reset()
{
    // A callback may ask for a reset while Feed still works with the nodes, so it is put off until
    // the loop in Feed has ended.
    if (m_feeding) {
        m_resetPending = true;
        return;
    }
    DoReset();
}

// The callback slots are emptied too, so callbacks must be set again after a reset. Those set
// after a postponed Reset but before Feed ends are lost as well.
void XmlParser::DoReset()
{
    m_root.Clear();
    m_root.SetName(std::string());
    for (auto& depth : m_slots)
        for (Slot& slot : depth)
            slot = Slot{};
    m_open.clear();
    m_open.push_back(&m_root);
    m_error = ErrorNone;
    m_skipSpace = true;
    m_stanzaBytes = 0;
    m_resetPending = false;
    m_skipDepth = 0;
    m_skipped.clear();
}

// Depth 1 is the outermost element, depth 2 its children. Slot 0 is called when an element opens,
// slot 1 when it is complete; an empty element such as "<a/>" reaches slot 1 only.
bool XmlParser::SetCallback(int depth, int which, Callback callback, void* user)
{
    if ((depth != 1 && depth != 2) || (which != 0 && which != 1))
        return false;
    m_slots[depth - 1][which] = Slot{callback, user};
    return true;
}

void XmlParser::Fail(Error error)
{
    // The first error is kept, and Feed takes nothing more until DoReset clears it.
    if (m_error == ErrorNone)
        m_error = error;
}

size_t XmlParser::InStanzaDepth() const
{
    return m_open.size() - 1;  // depth of the deepest open element
}

bool XmlParser::PendingTooLarge(size_t pending) const
{
    // Bytes still waiting count as if already read, so an endless text or tag hits the limit
    // without ever becoming whole. Outside a stanza they count alone.
    return (InStanzaDepth() >= 2 ? m_stanzaBytes : 0) + pending > MaxStanzaBytes;
}

std::vector<std::string> XmlParser::TakeSkipped()
{
    std::vector<std::string> skipped;
    // The swap leaves m_skipped empty, so a dropped stanza is reported once.
    skipped.swap(m_skipped);
    return skipped;
}

// Needs an open element at depth 2, since it reads m_open[2]. The description is built first
// because the name and attributes go away with the node.
void XmlParser::StartSkipping()
{
    XmlNode* stanza = m_open[2];
    std::string what(stanza->Name());
    for (const char* attribute : {"from", "id"}) {
        if (const char16_t* value = stanza->FindAttribute(attribute)) {
            std::string utf8;
            XmlText::Utf16ToUtf8(value, utf8);
            what += std::string(" ") + attribute + "=" + utf8;
        }
    }
    m_skipped.push_back(std::move(what));
    // Counts the open elements from the stanza down, which is how many close tags are still to
    // come. With m_root, the outermost element, the stanza and two inner elements open, the size
    // is 5 and the count 3.
    m_skipDepth = m_open.size() - 2;
    m_open.resize(2);
    m_open[1]->RemoveChild(stanza);
    // Gives back what the document took since the mark set just before the stanza was added.
    m_root.Document().Rewind(m_marks[1]);
    m_stanzaBytes = 0;
}

// Returns how many bytes to drop, or 0 when the construct is not whole yet or an error was set.
// Nothing is built here; only the nesting is followed, and names of close tags are not compared.
size_t XmlParser::SkipStep(const char* here, size_t left)
{
    if (*here != '<') {
        const char* lt = static_cast<const char*>(std::memchr(here, '<', left));
        return lt ? static_cast<size_t>(lt - here) : left;
    }
    if (left < 4 && std::memcmp(here, "<!--", left) == 0)
        return 0;
    if (left >= 4 && std::memcmp(here, "<!--", 4) == 0) {
        const char* end = CommentEnd(here, left);
        return end ? static_cast<size_t>(end - here) : 0;
    }
    if (left >= 2 && here[1] == '!') {
        Fail(ErrorDeclaration);
        return 0;
    }
    size_t close = TagEnd(here, left);
    if (!close) {
        if (left > MaxStanzaBytes)
            Fail(ErrorTooLarge);
        return 0;
    }
    // Open tags add a level and close tags take one away; empty tags and instructions leave it
    // alone. At 0 the stanza has ended and Feed goes back to normal reading.
    if (here[1] == '/') {
        if (--m_skipDepth == 0)
            m_skipSpace = true;
    } else if (here[1] != '?' && here[close - 1] != '/') {
        ++m_skipDepth;
    }
    return close + 1;
}

int XmlParser::Feed(const char* buffer)
{
    return buffer ? Feed(buffer, std::strlen(buffer)) : 0;
}

int XmlParser::Feed(const char* data, size_t length)
{
    if (m_error != ErrorNone || !data)
        return 0;
    // Checked over the whole block first, so with a NUL at its end not even the tags ahead of it
    // are applied.
    if (std::memchr(data, 0, length)) {
        Fail(ErrorNulByte);
        return 0;
    }
    m_feeding = true;
    size_t pos = 0;
    // True when the stanza that is too large is dropped and reading goes on.
    auto tooLarge = [&] {
        // Outside a stanza there is nothing that can be dropped on its own, so the stream fails.
        if (InStanzaDepth() < 2) {
            Fail(ErrorTooLarge);
            return false;
        }
        StartSkipping();
        return true;
    };
    // True when reading goes on past a construct that is not whole yet.
    auto stop = [&](size_t pending) { return PendingTooLarge(pending) && tooLarge(); };
    auto consumed = [&](size_t bytes) {
        // The position moves before the size check, so bytes already used are not read again when
        // skipping starts.
        pos += bytes;
        if (InStanzaDepth() >= 2) {
            m_stanzaBytes += bytes;
            if (m_stanzaBytes > MaxStanzaBytes)
                tooLarge();
        }
    };
    while (pos < length && m_error == ErrorNone && !m_resetPending) {
        if (m_skipDepth > 0) {
            size_t used = SkipStep(data + pos, length - pos);
            if (used == 0)
                break;
            pos += used;
            continue;
        }
        if (m_skipSpace) {
            while (pos < length && IsSpace(data[pos]))
                consumed(1);
            if (pos == length)
                break;
            // The white space itself may have pushed the stanza over the limit; what follows then
            // belongs to SkipStep.
            if (m_skipDepth > 0)
                continue;
        }
        const char* here = data + pos;
        size_t left = length - pos;
        if (*here != '<') {
            const char* lt = static_cast<const char*>(std::memchr(here, '<', left));
            if (!lt) {
                // Text is applied only once the next '<' is there, so a run split over two calls
                // is handed on in one piece.
                if (stop(left))
                    continue;
                break;
            }
            size_t run = static_cast<size_t>(lt - here);
            m_skipSpace = false;
            ApplyText(std::string_view(here, run));
            consumed(run);
            continue;
        }
        if (left < 4 && std::memcmp(here, "<!--", left) == 0)
            break;  // too short to tell yet
        if (left >= 2 && here[1] == '!') {
            if (left >= 4 && std::memcmp(here, "<!--", 4) == 0) {
                const char* end = CommentEnd(here, left);
                if (!end) {
                    if (stop(left))
                        continue;
                    break;
                }
                consumed(static_cast<size_t>(end - here));
                continue;
            }
            Fail(ErrorDeclaration);
            break;
        }
        size_t close = TagEnd(here, left);
        if (!close) {
            if (stop(left))
                continue;
            break;
        }
        std::string_view inner(here + 1, close - 1);
        size_t tokenEnd = 0;
        while (tokenEnd < inner.size() && !IsSeparator(inner[tokenEnd]))
            ++tokenEnd;
        std::string_view token = inner.substr(0, tokenEnd);
        size_t attrStart = tokenEnd;
        while (attrStart < inner.size() && IsSeparator(inner[attrStart]))
            ++attrStart;
        std::string_view attributes = inner.substr(attrStart);
        while (!attributes.empty() && IsSeparator(attributes.back()))
            attributes.remove_suffix(1);
        size_t tagBytes = close + 1;
        int kind = XmlOpenTag;
        // A slash at the front marks a close tag. One at the end marks an empty tag, and it sits
        // in the token for "<a/>" but in the attributes for "<a b='1'/>".
        if (!token.empty() && token[0] == '/') {
            kind = XmlCloseTag;
            token.remove_prefix(1);
        } else if (!token.empty() && token.back() == '/') {
            kind = XmlEmptyTag;
            token.remove_suffix(1);
        }
        if (kind == XmlOpenTag && !attributes.empty() && attributes.back() == '/') {
            kind = XmlEmptyTag;
            attributes.remove_suffix(1);
            while (!attributes.empty() && IsSeparator(attributes.back()))
                attributes.remove_suffix(1);
        }
        // A tag with no name or with oversized parts is passed over without an error, though its
        // bytes still count towards an open stanza.
        if (token.size() > MaxNameBytes || attributes.size() > MaxAttributeBytes || token.empty()) {
            consumed(tagBytes);
            continue;
        }
        // Bytes of a stanza count from its open tag on.
        bool opensStanza = kind == XmlOpenTag && InStanzaDepth() == 1;
        if (opensStanza)
            m_stanzaBytes = 0;
        if (opensStanza || InStanzaDepth() >= 2) {
            m_stanzaBytes += tagBytes;
            if (m_stanzaBytes > MaxStanzaBytes) {
                if (tooLarge())
                    continue;  // the tag is read again as part of what is skipped
                break;
            }
        }
        pos += tagBytes;
        ApplyTag(kind, token, attributes);
        // White space right after an open tag is kept, as it may be the start of the element's
        // text. After a close or empty tag it is dropped.
        m_skipSpace = kind != XmlOpenTag;
        if (InStanzaDepth() < 2)
            m_stanzaBytes = 0;
    }
    m_feeding = false;
    if (m_resetPending)
        DoReset();
    return static_cast<int>(pos);
}

// Applies one event that is already split up, without the byte counting and the name and attribute
// limits of Feed.
bool XmlParser::OnTag(int kind, const char* name, const char* attributes)
{
    if (!name)
        return false;
    if (kind == XmlTextEvent) {
        ApplyText(name);
        return true;
    }
    return ApplyTag(kind, name, attributes ? std::string_view(attributes) : std::string_view());
}

void XmlParser::ApplyText(std::string_view text)
{
    m_open.back()->SetText(Decoded(text));
}

bool XmlParser::ApplyTag(int kind, std::string_view name, std::string_view attributes)
{
    if (name.empty())
        return false;
    if (name[0] == '?')
        return kind == XmlOpenTag && name == "?xml";  // declarations and instructions are skipped
    XmlNode* deepest = m_open.back();
    if (kind == XmlCloseTag) {
        // A close tag must match the deepest open element. Otherwise it is ignored and the path
        // stays as it was.
        if (deepest == &m_root || deepest->Name() != name)
            return false;
        deepest->SetClosed(true);
        m_open.pop_back();
        Completed(deepest, m_open.size());
        return true;
    }
    // The size equals the depth the new element would get, so depth MaxDepth is still allowed and
    // the next one fails.
    if (m_open.size() > MaxDepth) {
        Fail(ErrorTooDeep);
        return false;
    }
    const size_t depth = m_open.size();
    // The mark must be taken before NewChild, so that rewinding to it covers the element itself.
    if (depth == 1 || depth == 2)
        m_marks[depth - 1] = m_root.Document().Take();
    XmlNode* added = deepest->NewChild(name);
    if (!attributes.empty())
        ParseAttributes(*added, attributes);
    if (kind == XmlEmptyTag) {
        added->SetClosed(true);
        Completed(added, depth);
        return true;
    }
    m_open.push_back(added);
    if (depth == 1 || depth == 2) {
        const Slot& slot = m_slots[depth - 1][0];
        if (slot.callback)
            slot.callback(added, slot.user);
    }
    return true;
}

void XmlParser::Completed(XmlNode* node, size_t depth)
{
    if (depth != 1 && depth != 2)
        return;
    // Copied, so that a callback which changes its own slot does not alter the one in use here.
    const Slot slot = m_slots[depth - 1][1];
    if (!slot.callback)
        return;
    slot.callback(node, slot.user);
    if (m_resetPending)
        return;  // the whole tree goes with the reset
    XmlNode* parent = depth == 1 ? &m_root : m_open.size() >= 2 ? m_open[1] : nullptr;
    // The node goes as soon as the callback returns, so the callback must not keep a pointer to
    // it. Without a callback the element stays in the tree.
    if (parent) {
        parent->RemoveChild(node);
        m_root.Document().Rewind(m_marks[depth - 1]);
    }
}

void XmlParser::ParseAttributes(XmlNode& node, std::string_view text)
{
    size_t i = 0;
    size_t n = text.size();
    while (i < n) {
        while (i < n && IsSeparator(text[i]))
            ++i;
        if (i >= n)
            break;
        size_t nameStart = i;
        while (i < n && !IsSeparator(text[i]) && text[i] != '=')
            ++i;
        std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < n && IsSeparator(text[i]))
            ++i;
        // A name without '=' gets an empty value.
        if (i >= n || text[i] != '=') {
            node.AddAttribute(name, std::u16string_view());
            continue;
        }
        ++i;
        while (i < n && IsSeparator(text[i]))
            ++i;
        std::string_view value;
        if (i < n && (text[i] == '\'' || text[i] == '"')) {
            char quote = text[i++];
            size_t end = text.find(quote, i);
            // With no closing quote the value runs to the end of the text.
            if (end == std::string_view::npos)
                end = n;
            value = text.substr(i, end - i);
            i = end < n ? end + 1 : n;
        } else {
            size_t start = i;
            while (i < n && !IsSeparator(text[i]))
                ++i;
            value = text.substr(start, i - start);
        }
        node.AddAttribute(name, Decoded(value));
    }
}

// The result points into m_decoded and holds only until the next call. Entities are resolved while
// the text is still UTF-8, then the whole is converted.
std::u16string_view XmlParser::Decoded(std::string_view text)
{
    // Room a long text took is not kept for the rest of the stream.
    constexpr size_t KeptRoom = 64 * 1024;
    if (m_decoded.capacity() > KeptRoom)
        std::u16string().swap(m_decoded);
    if (m_scratch.capacity() > KeptRoom)
        std::string().swap(m_scratch);
    m_decoded.clear();
    if (text.find('&') == std::string_view::npos) {
        XmlText::Utf8ToUtf16(text, m_decoded);
    } else {
        m_scratch.clear();
        XmlText::DecodeEntities(text, m_scratch);
        XmlText::Utf8ToUtf16(m_scratch, m_decoded);
    }
    return m_decoded;
}
