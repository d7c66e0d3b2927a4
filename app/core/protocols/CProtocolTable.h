// The table of installed protocols, keyed by protocol GUID in byte order, and
// the scan of the plug-in folder that fills it. Guarded by the protocols lock;
// filled once at start-up and only read afterwards.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "CJuxCriticalSection.h"
#include "ProtocolRecord.h"

struct GuidByteLess {
    bool operator()(const JUX_GUID& a, const JUX_GUID& b) const { return std::memcmp(&a, &b, sizeof(JUX_GUID)) < 0; }
};

class CProtocolTable {
public:
    // Empties the table and fills it from the plug-ins in pluginFolder (ending
    // in a separator): every folder D holding D/D.so with all three exports.
    // The first folder met wins a GUID; an empty folder path finds nothing.
    // Returns the number registered.
    int Scan(const CJuxString& pluginFolder);

    int Count();
    const ProtocolRecord* Find(const JUX_GUID& protocol);
    bool CopyInfo(const JUX_GUID& protocol, Protocols::ProtocolInfo& info);
    Protocols::ProtocolInfo GetByIndex(int index);
    // Names of the plug-in folders whose library was refused or did not load.
    std::vector<CJuxString> Failed();

private:
    CJuxCriticalSection m_lock;
    std::map<JUX_GUID, ProtocolRecord, GuidByteLess> m_table;
    std::vector<CJuxString> m_failed;
};
