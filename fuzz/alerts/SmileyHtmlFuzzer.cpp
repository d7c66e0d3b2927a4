// Any bytes as a smiley definition followed by a message: the codes are read
// and the bubble body built without overreading, and never with more than
// five pictures or an unescaped '<' of the message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CSmileySet.h"
#include "NotificationHtml.h"
#include "SmileyDefineParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t split = data[0] % size;
    CSmileySet set;
    for (const auto& codes : ParseSmileyDefine(data + 1, split)) {
        CSmiley* smiley = new CSmiley;
        for (const CJuxString& code : codes)
            smiley->AddCode(code);
        smiley->path = CJuxString(u"p");
        set.Append(smiley);
    }
    const std::u16string text(reinterpret_cast<const char*>(data + 1 + split),
                              reinterpret_cast<const char*>(data + size));
    const CJuxString html = BuildMessageHtml(CJuxString(text.c_str()), &set);
    const std::u16string out(html.GetUnits() ? html.GetUnits() : u"", static_cast<size_t>(html.GetLength()));
    size_t tags = 0;
    for (size_t at = out.find(u'<'); at != std::u16string::npos; at = out.find(u'<', at + 1)) {
        if (out.compare(at, 4, u"<img") == 0)
            ++tags;
        else if (out.compare(at, 4, u"<br>") != 0)
            std::abort();
    }
    if (tags > kMaxBubbleSmileys)
        std::abort();
    return 0;
}
