// What the protocols manager keeps per plug-in: the protocol's own record
// followed by the full path of its library.
#pragma once

#include "ProtocolInfo.h"

struct ProtocolRecord : Protocols::ProtocolInfo {
    CJuxString libraryPath;

    ProtocolRecord() = default;
    ProtocolRecord(const ProtocolRecord& other) = default;
    ProtocolRecord& operator=(const ProtocolRecord& other) = default;
};
