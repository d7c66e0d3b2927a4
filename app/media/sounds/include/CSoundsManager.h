// The sounds service: a table of sounds addressed by id, each a wave file
// with an on/off flag. Ids 1 to 4 are the standard alerts (start-up, incoming
// message, message sent, contact online), filled from the stored choice or
// from a sound scheme; other modules register theirs from 1000 up. Playing
// alert 2 also vibrates. Registered under SoundsGuid.
//
// Threads: PlaySound and the sounds interface may be called from any thread;
// construction, destruction and the Sounds page's operations run on the GUI
// thread. Every access to the table holds the table lock; PlaySound queues
// the wave file while holding it (the sound queue's lock nests inside).
// The options have a lock of their own and are read and replaced whole.
//
// The virtual operations are called by other modules through the table of
// virtual operations: their order must not change.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "CJuxArray.h"
#include "CJuxCriticalSection.h"
#include "CJuxString.h"
#include "ExactDelete.h"
#include "JUX_GUID.h"
#include "SoundEntry.h"

namespace Services {
class CServicesManager;
}
class CSettingsManager;

// What playing does; tests replace it. Empty members use the wave queue and
// the vibrator.
struct SoundsManagerHooks {
    std::function<void(const CJuxString& wav)> playWave;
    std::function<void()> vibrate;
};

class CSoundsManager {
public:
    static constexpr unsigned kFirstRegisteredId = 1000;
    static constexpr int kAlertCodes[4] = {176, 177, 178, 179};

    // Program folder defaults to GetAppDir(); schemes are in its "Sounds/".
    explicit CSoundsManager(Services::CServicesManager* services, const CJuxString* programDir = nullptr,
                            SoundsManagerHooks hooks = {});
    // Not virtual: the table has no destructor slot (see ExactDelete.h).
    ~CSoundsManager();
    CSoundsManager(const CSoundsManager&) = delete;
    CSoundsManager& operator=(const CSoundsManager&) = delete;

    virtual unsigned RegisterSound(const SoundEntry& entry);
    virtual bool UnregisterSound(unsigned id);
    virtual bool GetSound(unsigned id, SoundEntry& out);
    virtual unsigned FindSound(JUX_GUID owner, int code);
    virtual bool PlaySound(unsigned id);

    // GUI thread: the Sounds page.
    void SetSoundFile(unsigned id, const CJuxString& wav, bool enabled);
    void GetSoundIds(CJuxArray<unsigned>& out);
    // Heap copies (delete[]) of the names of the folders under "Sounds" that
    // hold "_sounds.ini", sorted; false when "Sounds" is empty or missing.
    bool ListSchemes(CJuxArray<WCHAR*>& out);
    // Heap copies (delete[]) of the four files of a scheme; true when all four were read.
    bool ReadScheme(const WCHAR* scheme, CJuxArray<WCHAR*>& files);
    static int GetSoundVolume();
    static void SetSoundVolume(int percent);
    static void PlayWaveFile(const WCHAR* path);
    // Writes the options and the four alerts to the settings store, which
    // saves them soon; the destructor writes them too.
    void SaveSettings();

    SoundOptions GetOptions() const;
    void SetOptions(const SoundOptions& options);

private:
    void LoadSettings();
    void LoadScheme();
    bool LoadStoredAlerts(CSettingsManager& settings);
    CSettingsManager* Settings() const;
    CJuxString SchemeFolder(const CJuxString& scheme) const;
    bool SoftModeSilences(const SoundOptions& options) const;
    unsigned FindSoundLocked(const JUX_GUID& owner, int code) const;

    Services::CServicesManager* m_services;
    SoundsManagerHooks m_hooks;
    CJuxString m_programDir;
    int m_clientId = 0;
    std::map<unsigned, SoundEntry> m_sounds;
    CJuxCriticalSection m_lock;
    mutable std::mutex m_optionsLock;
    SoundOptions m_options;
};

template <>
struct std::default_delete<CSoundsManager> : ExactDelete<CSoundsManager> {};
