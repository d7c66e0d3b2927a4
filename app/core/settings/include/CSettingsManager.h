// The settings store: values addressed by owner GUID and key, kept in memory
// and in the settings file, which is read once by the constructor and written
// whole by the destructor, and, once SaveSoon was called, also soon after
// every change, so that a crash loses little. Writing the value a key
// already holds is no change.
//
// File: sections in GUID-text order, each laid out like a property item whose
// name is the owner's GUID text and whose value is the owner's serialised
// bag. It is replaced atomically (temporary file, flush, rename), mode 0600.
// A damaged file is kept beside it as "settings.jux.bad"; every save also
// writes "settings.jux.bak", from which a damaged file's gaps are filled.
//
// Threads: one lock guards every section; any thread may read and write.
// The virtual operations are called through the table of virtual operations
// by other modules: their order must not change.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CJuxString.h"
#include "CPropertyBag.h"
#include "CSettingsRecovery.h"
#include "ExactDelete.h"
#include "JUX_GUID.h"

namespace Services {
class CServicesManager;
}

class CDelayedSaver;

class CSettingsManager {
public:
    // Registers under SettingsServiceGuid and loads the file at path.
    CSettingsManager(Services::CServicesManager& services, const CJuxString& path);
    // The settings file beside the program.
    explicit CSettingsManager(Services::CServicesManager& services);
    // Not virtual: the table has no destructor slot (see ExactDelete.h).
    ~CSettingsManager();
    CSettingsManager(const CSettingsManager&) = delete;
    CSettingsManager& operator=(const CSettingsManager&) = delete;

    virtual bool ReadSize(const JUX_GUID& owner, const CJuxString& key, int* size);
    virtual bool ReadBinary(const JUX_GUID& owner, const CJuxString& key, void* buffer, unsigned* size);
    virtual bool ReadString(const JUX_GUID& owner, const CJuxString& key, CJuxString& value);
    virtual bool ReadDword(const JUX_GUID& owner, const CJuxString& key, int* value);
    virtual bool ReadWord(const JUX_GUID& owner, const CJuxString& key, short* value);
    virtual bool ReadByte(const JUX_GUID& owner, const CJuxString& key, char* value);
    virtual void WriteBinary(const JUX_GUID& owner, const CJuxString& key, const void* data, const int* size);
    virtual void WriteString(const JUX_GUID& owner, const CJuxString& key, const CJuxString& value);
    virtual void WriteDword(const JUX_GUID& owner, const CJuxString& key, const int* value);
    virtual void WriteWord(const JUX_GUID& owner, const CJuxString& key, const short* value);
    virtual void WriteByte(const JUX_GUID& owner, const CJuxString& key, const char* value);

    // "settings.jux" in the program's folder.
    static CJuxString GetSettingsFilePath();

    // True when the last load met a damaged file (kept as ".bad").
    bool LoadedDamagedFile() const { return m_damaged; }
    // What the user is told of a damaged file: the copy kept, what was taken
    // from the last whole copy ("settings.jux.bak") and what is lost; empty
    // when the file read whole. Texts from text, English where it has none.
    CJuxString DamageNotice(const TextLookup& text = {}) const;

    // From now on a change is saved delayMs later on a thread of the
    // store's own, changes in between going into the same save. onFailure
    // runs on that thread when a save fails (once until a save succeeds
    // again); the file then stays as it was.
    void SaveSoon(int delayMs, std::function<void()> onFailure);
    // Ends saving soon (a pending change is saved first); the destructor
    // still saves. For the owner of what onFailure uses, before it goes.
    void StopSaving();

private:
    CPropertyItem* FindValue(const JUX_GUID& owner, const CJuxString& key);
    CPropertyItem* CreateValue(const JUX_GUID& owner, const CJuxString& key);
    CPropertyItem* FindOrCreate(const JUX_GUID& owner, const CJuxString& key);
    template <typename Read>
    bool ReadValue(const JUX_GUID& owner, const CJuxString& key, Read read);
    template <typename Write>
    void WriteValue(const JUX_GUID& owner, const CJuxString& key, Write write);
    void Load();
    bool Save();
    void Changed();

    Services::CServicesManager& m_services;
    int m_clientId = 0;
    std::string m_path;
    bool m_damaged = false;
    CSettingsRecovery m_recovery;  // what a damaged file lost, and what was taken back
    std::mutex m_lock;
    std::map<CJuxString, CPropertyBag> m_sections;

    std::mutex m_fileLock;  // one save at a time
    std::mutex m_saverLock;
    bool m_dirty = false;  // changed since the load, before SaveSoon
    std::unique_ptr<CDelayedSaver> m_saver;
};

template <>
struct std::default_delete<CSettingsManager> : ExactDelete<CSettingsManager> {};
