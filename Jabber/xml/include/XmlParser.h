// Incremental parser of the Jabber XML stream.
//
// Feed takes the bytes received so far and consumes as many complete
// constructs (text runs, comments, tags) as they hold; the caller keeps the
// unconsumed tail and appends the next bytes behind it. Open elements stay in
// the tree between calls. Callbacks report the opening of depth-1 and depth-2
// elements and their completion; a completed depth-1 or depth-2 element with a
// close callback is deleted right after its callback.
//
// A stanza (with what is still pending of it) over MaxStanzaBytes is
// dropped: what was built of it goes, and the rest of it is read to its
// close tag, counting depth and storing nothing; TakeSkipped names it.
//
// Limits, each a stream error that stops the parser until Reset: text or a
// tag outside any stanza over MaxStanzaBytes, one tag over MaxStanzaBytes,
// nesting deeper than MaxDepth, a NUL byte, a DOCTYPE, entity declaration or
// CDATA section. A tag whose name is longer than MaxNameBytes or whose
// attribute text is longer than MaxAttributeBytes is consumed and dropped.
//
// Not thread-safe: one thread feeds a parser. A callback may call Reset; the
// reset then happens when the callback returns and Feed stops there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "XmlDocument.h"
#include "XmlNode.h"

enum XmlEventKind { XmlOpenTag = 0, XmlCloseTag = 1, XmlEmptyTag = 2, XmlTextEvent = 3 };

class XmlParser {
public:
    using Callback = void (*)(XmlNode* node, void* user);

    enum Error { ErrorNone = 0, ErrorTooLarge, ErrorTooDeep, ErrorNulByte, ErrorDeclaration };

    static constexpr size_t MaxStanzaBytes = 1 << 20;
    static constexpr size_t MaxDepth = 64;
    static constexpr size_t MaxNameBytes = 50;
    static constexpr size_t MaxAttributeBytes = 1024;

    XmlParser();
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Empties the tree, the callbacks and the error.
    void Init();
    void Reset();
    // depth 1 or 2, which 0 open or 1 close; false for anything else.
    bool SetCallback(int depth, int which, Callback callback, void* user);

    // NUL-terminated buffer; returns the bytes consumed from its start.
    int Feed(const char* buffer);
    // Exactly length bytes; a NUL among them is a stream error.
    int Feed(const char* data, size_t length);

    // Applies one event; name holds the text for XmlTextEvent. True when
    // applied.
    bool OnTag(int kind, const char* name, const char* attributes);

    Error GetError() const { return m_error; }
    // The stanzas dropped for their size since the last call, each as its
    // name and, when it had them, its "from" and "id" (UTF-8).
    std::vector<std::string> TakeSkipped();
    XmlNode& Root() { return m_root; }

private:
    struct Slot {
        Callback callback = nullptr;
        void* user = nullptr;
    };

    bool ApplyTag(int kind, std::string_view name, std::string_view attributes);
    void ApplyText(std::string_view text);
    void ParseAttributes(XmlNode& node, std::string_view text);
    // Runs the close callback of a completed element of depth 1 or 2, then
    // takes the element out and gives its storage back.
    void Completed(XmlNode* node, size_t depth);
    // The text decoded (entities, UTF-8), valid until the next call.
    std::u16string_view Decoded(std::string_view text);
    void Fail(Error error);
    void DoReset();
    bool PendingTooLarge(size_t pending) const;
    size_t InStanzaDepth() const;
    // Drops the open stanza and reads on to its end (depth 2 or more).
    void StartSkipping();
    // Consumes one construct of a dropped stanza; 0 when it is not whole yet.
    size_t SkipStep(const char* here, size_t left);

    XmlNode m_root;
    Slot m_slots[2][2];  // [depth - 1][which]
    std::vector<XmlNode*> m_open;  // root first, deepest last
    Error m_error = ErrorNone;
    bool m_skipSpace = true;      // white space after a close tag is not text
    size_t m_stanzaBytes = 0;     // consumed of the current depth-2 element
    bool m_feeding = false;
    bool m_resetPending = false;
    size_t m_skipDepth = 0;  // open elements of a dropped stanza; 0: none
    std::vector<std::string> m_skipped;
    std::string m_scratch;
    std::u16string m_decoded;
    // The tree's storage before the open depth-1 / depth-2 element.
    XmlDocument::Mark m_marks[2];
};
