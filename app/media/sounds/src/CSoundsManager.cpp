/*
 * Keeps the table of sounds and decides whether a request to play makes a sound, a vibration, both
 * or neither. The constructor registers the service, loads options and alerts, then creates the
 * sound and vibration controllers; the destructor saves first and stops the controllers last.
 * PlaySound works from a copy of the options, then looks up the entry under the table lock and
 * passes its file to the wave queue or to the test hook. Scheme listing and reading work on the
 * disk alone and leave the table as it is.
 */
#include "CSoundsManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "AppDir.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSoundController.h"
#include "CSoundScheme.h"
#include "CVibrateController.h"
#include "FsPath.h"
#include "ServiceGuids.h"
#include "WavePlayback.h"

namespace {

// Shared by all instances and only ever counted up, so the id of an unregistered sound is not
// handed out again.
std::atomic<unsigned> g_nextId{CSoundsManager::kFirstRegisteredId};

// Summary statuses that soft mode keeps quiet: Occupied and Not Available.
constexpr int kStatusNotAvailable = 12;
constexpr int kStatusOccupied = 13;

// Returns a NUL-terminated copy the caller frees with delete[], or null when memory runs out.
// Empty text gives a one-unit array.
WCHAR* HeapCopy(const CJuxString& text) {
    auto* copy = new (std::nothrow) WCHAR[text.GetLength() + 1];
    if (!copy) {
        return nullptr;
    }
    if (text.GetLength() > 0) {
        std::memcpy(copy, text.GetUnits(), sizeof(WCHAR) * text.GetLength());
    }
    copy[text.GetLength()] = 0;
    return copy;
}

void FreeCopies(CJuxArray<WCHAR*>& list) {
    for (WCHAR* p : list) {
        delete[] p;
    }
    list.RemoveAll();
}

}  // namespace

CSoundsManager::CSoundsManager(Services::CServicesManager* services, const CJuxString* programDir,
                               SoundsManagerHooks hooks)
    : m_services(services), m_hooks(std::move(hooks)), m_programDir(programDir ? *programDir : GetAppDir()) {
    if (m_services) {
        m_clientId = m_services->RegisterClient(SoundsGuid, this);
    }
    LoadSettings();
    CSoundController::Create(m_services);
    CVibrateController::Create();
}

CSoundsManager::~CSoundsManager() {
    // Must come before the table is cleared, because the alerts are written from it.
    SaveSettings();
    CJuxLock lock(m_lock);
    if (m_services && m_clientId > 0) {
        m_services->UnregisterClient(m_clientId);
    }
    m_sounds.clear();
    CVibrateController::Stop();
    CSoundController::Shutdown();
}

unsigned CSoundsManager::FindSoundLocked(const JUX_GUID& owner, int code) const {
    for (const auto& [id, entry] : m_sounds) {
        if (entry.owner == owner && entry.code == code) {
            return id;
        }
    }
    return 0;
}

// Returns 0 when the pair of owner and code is already in the table. Ids start at 1000, so 0
// cannot be mistaken for one.
unsigned CSoundsManager::RegisterSound(const SoundEntry& entry) {
    CJuxLock lock(m_lock);
    if (FindSoundLocked(entry.owner, entry.code)) {
        return 0;
    }
    const unsigned id = g_nextId++;
    m_sounds[id] = entry;
    return id;
}

bool CSoundsManager::UnregisterSound(unsigned id) {
    // The standard alerts have ids below 1000 and cannot be removed this way.
    if (id < kFirstRegisteredId) {
        return false;
    }
    CJuxLock lock(m_lock);
    return m_sounds.erase(id) > 0;
}

bool CSoundsManager::GetSound(unsigned id, SoundEntry& out) {
    CJuxLock lock(m_lock);
    auto it = m_sounds.find(id);
    if (it == m_sounds.end()) {
        return false;
    }
    // The entry is copied out under the lock, so the caller holds no reference into the table.
    out = it->second;
    return true;
}

unsigned CSoundsManager::FindSound(JUX_GUID owner, int code) {
    CJuxLock lock(m_lock);
    return FindSoundLocked(owner, code);
}

SoundOptions CSoundsManager::GetOptions() const {
    std::lock_guard<std::mutex> lock(m_optionsLock);
    return m_options;
}

void CSoundsManager::SetOptions(const SoundOptions& options) {
    std::lock_guard<std::mutex> lock(m_optionsLock);
    m_options = options;
}

// Status 12 or 13 silences, but only with soft mode on. Without a protocols service, or when
// GetStatus returns anything but 0, sounds stay on.
bool CSoundsManager::SoftModeSilences(const SoundOptions& options) const {
    if (!options.softMode || !m_services) {
        return false;
    }
    auto* protocols = static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid));
    int status = 0;
    return protocols && protocols->GetStatus(0, &status) == 0 &&
           (status == kStatusOccupied || status == kStatusNotAvailable);
}

// The result tells whether the id was found and not held back by the options, not whether anything
// was heard: a disabled entry, or one without a file, still returns true.
bool CSoundsManager::PlaySound(unsigned id) {
    const SoundOptions options = GetOptions();
    if (options.disableSounds && options.disableVibrate) {
        return false;
    }
    // Asked before the table lock is taken, so the call into the protocols service does not run
    // under it.
    if (SoftModeSilences(options)) {
        return false;
    }
    CJuxLock lock(m_lock);
    auto it = m_sounds.find(id);
    if (it == m_sounds.end()) {
        return false;
    }
    const SoundEntry& entry = it->second;
    if (entry.enabled) {
        if (!options.disableSounds && entry.wav.GetLength() > 0) {
            if (m_hooks.playWave) {
                m_hooks.playWave(entry.wav);
            } else {
                ::PlayWaveFile(entry.wav.GetUnits());
            }
        }
        // Independent of the wave: alert 2 vibrates even when sounds are disabled or its file is
        // empty, as long as the entry itself is enabled.
        if (!options.disableVibrate && id == 2) {
            if (m_hooks.vibrate) {
                m_hooks.vibrate();
            } else {
                CVibrateController::Vibrate();
            }
        }
    }
    return true;
}

// Changes an existing entry only; an unknown id is ignored and no entry is created.
void CSoundsManager::SetSoundFile(unsigned id, const CJuxString& wav, bool enabled) {
    CJuxLock lock(m_lock);
    auto it = m_sounds.find(id);
    if (it != m_sounds.end()) {
        it->second.wav = wav;
        it->second.enabled = enabled ? 1 : 0;
    }
}

void CSoundsManager::GetSoundIds(CJuxArray<unsigned>& out) {
    CJuxLock lock(m_lock);
    for (const auto& item : m_sounds) {
        out.Append(item.first);
    }
}

CJuxString CSoundsManager::SchemeFolder(const CJuxString& scheme) const {
    return m_programDir + CJuxString(u"Sounds/") + scheme + CJuxString(u"/");
}

// Frees the strings already in the list before refilling it, so the array must hold only heap
// copies or be empty.
bool CSoundsManager::ListSchemes(CJuxArray<WCHAR*>& out) {
    FreeCopies(out);
    namespace fs = std::filesystem;
    const fs::path root(ToFsPath(m_programDir + CJuxString(u"Sounds")));
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) {
            names.push_back(it->path().filename().string());
        } else {
            names.emplace_back();  // found, but no scheme
        }
    }
    std::sort(names.begin(), names.end());
    // Plain files count here through their empty names. A "Sounds" folder holding just one text
    // file therefore returns true with an empty list.
    const bool found = !names.empty();
    for (const std::string& name : names) {
        const CJuxString scheme(name.c_str(), 65001);
        if (!name.empty() && CSoundScheme::FolderHasFile(SchemeFolder(scheme))) {
            if (WCHAR* copy = HeapCopy(scheme)) {
                out.Append(copy);
            }
        }
    }
    return found;
}

// Frees the old contents of the list first. A scheme that breaks off after two alerts returns
// false but leaves those two paths in the list, still for the caller to free.
bool CSoundsManager::ReadScheme(const WCHAR* scheme, CJuxArray<WCHAR*>& files) {
    FreeCopies(files);
    if (!scheme) {
        return false;
    }
    const int read = CSoundScheme::Read(SchemeFolder(CJuxString(scheme)), [&](int, const CJuxString& path) {
        if (WCHAR* copy = HeapCopy(path)) {
            files.Append(copy);
        }
    });
    return read == CSoundScheme::kAlerts;
}

// The leading :: picks the free function; without it each of these three wrappers would call
// itself.
int CSoundsManager::GetSoundVolume() { return ::GetSoundVolume(); }

void CSoundsManager::SetSoundVolume(int percent) { ::SetSoundVolume(percent); }

void CSoundsManager::PlayWaveFile(const WCHAR* path) { ::PlayWaveFile(path); }
