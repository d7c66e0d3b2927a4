/*
 * Finds the plug-ins on disk and keeps what each reports about itself. Scan loads a library just
 * long enough to ask for its information and stores the path, from which it is loaded again for an
 * account. The lookups then work on the table without touching the disk.
 */
#include "CProtocolTable.h"

#include "CPluginModule.h"

namespace {

const WCHAR kLibrarySuffix[] = u".so";

// True for "." and ".." alone; a name such as ".x" is an ordinary folder.
bool IsDotEntry(const WCHAR* name)
{
    return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

}  // namespace

int CProtocolTable::Scan(const CJuxString& pluginFolder)
{
    CJuxLock lock(m_lock);
    m_table.clear();
    m_failed.clear();
    // The old entries are already cleared here. Without this return the pattern would be a bare
    // "*" and search the current folder.
    if (pluginFolder.GetLength() == 0)
        return 0;

    CJuxString pattern = pluginFolder + CJuxString(u"*");
    WIN32_FIND_DATA found{};
    HANDLE search = FindFirstFile(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;

    int registered = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotEntry(found.cFileName))
            continue;
        CJuxString name(found.cFileName);
        // With the folder "Protos/" and an entry "alpha" this is Protos/alpha/alpha.so.
        CJuxString path = pluginFolder + name + CJuxString(u"/") + name + CJuxString(kLibrarySuffix);

        HMODULE module = CPluginModule::Load(path);
        if (!module) {
            // A folder without such a library is simply no plug-in; a library that exists but did
            // not load is a failure to report.
            if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
                m_failed.push_back(name);
            continue;
        }
        PluginExports exports = CPluginModule::Bind(module);
        if (exports.IsComplete()) {
            ProtocolRecord record;
            exports.getProtocolInfo(record);
            record.libraryPath = path;
            // emplace leaves an existing entry alone, so a second folder with the same GUID is
            // neither counted nor listed as failed.
            if (m_table.emplace(record.guid, record).second)
                ++registered;
        } else {
            m_failed.push_back(name);
        }
        CPluginModule::Unload(module);
    } while (FindNextFile(search, &found));
    FindClose(search);
    return registered;
}

std::vector<CJuxString> CProtocolTable::Failed()
{
    CJuxLock lock(m_lock);
    return m_failed;
}

int CProtocolTable::Count()
{
    CJuxLock lock(m_lock);
    return static_cast<int>(m_table.size());
}

// The pointer leads into the table and is valid until the next Scan clears it.
const ProtocolRecord* CProtocolTable::Find(const JUX_GUID& protocol)
{
    CJuxLock lock(m_lock);
    auto it = m_table.find(protocol);
    return it == m_table.end() ? nullptr : &it->second;
}

bool CProtocolTable::CopyInfo(const JUX_GUID& protocol, Protocols::ProtocolInfo& info)
{
    CJuxLock lock(m_lock);
    auto it = m_table.find(protocol);
    if (it == m_table.end())
        return false;
    info = it->second;
    return true;
}

Protocols::ProtocolInfo CProtocolTable::GetByIndex(int index)
{
    CJuxLock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_table.size()))
        return {};
    auto it = m_table.begin();
    std::advance(it, index);
    // Copies the ProtocolInfo part alone, without the library path.
    return static_cast<const Protocols::ProtocolInfo&>(it->second);
}
