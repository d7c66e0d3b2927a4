// What a protocol plug-in reports about itself through its GetProtocolInfo
// export. The plug-in fills a record that the program owns, so the layout is
// shared: GUID first, then the four texts.
#pragma once

#include "CJuxString.h"
#include "JUX_GUID.h"

namespace Protocols {

struct ProtocolInfo {
    JUX_GUID guid{};       // key of the protocol; sender of its accounts' reports
    CJuxString picture;    // picture file name, e.g. "vup_proto.png"
    CJuxString name;       // display name
    CJuxString spare;      // shown before the authors text; usually empty
    CJuxString authors;

    ProtocolInfo() = default;
    ProtocolInfo(const ProtocolInfo& other) = default;
    ProtocolInfo& operator=(const ProtocolInfo& other) = default;
};

}  // namespace Protocols
