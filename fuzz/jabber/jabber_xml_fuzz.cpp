// Arbitrary bytes to the stream parser, split into chunks as a connection
// delivers them; every completed stanza is written out again.
#include <cstdint>
#include <string>

#include "XmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    size_t chunk = 1 + data[0] % 64;
    XmlParser parser;
    parser.Init();
    std::string written;
    parser.SetCallback(1, 0, [](XmlNode* node, void* out) { *static_cast<std::string*>(out) += node->Name(); },
                       &written);
    parser.SetCallback(1, 1, [](XmlNode*, void*) {}, nullptr);
    parser.SetCallback(2, 1, [](XmlNode* node, void* out) {
        *static_cast<std::string*>(out) = node->ToUtf8String();
    }, &written);
    std::string pending;
    for (size_t at = 1; at < size && parser.GetError() == XmlParser::ErrorNone; at += chunk) {
        pending.append(reinterpret_cast<const char*>(data) + at, std::min(chunk, size - at));
        int used = parser.Feed(pending.data(), pending.size());
        pending.erase(0, static_cast<size_t>(used));
    }
    return 0;
}
