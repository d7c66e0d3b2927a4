// Loading and saving the options and the standard alerts.
#include <vector>

#include "CPropertyBag.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CSoundScheme.h"
#include "CSoundsManager.h"
#include "ServiceGuids.h"
#include "SoundPath.h"

namespace {

const WCHAR* const kDefaultScheme = u"Jux PDA sounds";
const CJuxString kDisableSounds(u"Disable Sounds");
const CJuxString kDisableVibrate(u"Disable Vibrate");
const CJuxString kSoftMode(u"Using Soft Mode");
const CJuxString kScheme(u"Scheme");
const CJuxString kStandardAlerts(u"Standard Alerts");
const CJuxString kWav(u"Wav");
const CJuxString kUse(u"Use");

constexpr unsigned kMaxAlertsSize = 1024 * 1024;

// A missing value reads as 0, and any stored value other than 0 becomes 1.
int ReadFlag(CSettingsManager& settings, const CJuxString& key) {
    char value = 0;
    return settings.ReadByte(SoundsGuid, key, &value) && value != 0 ? 1 : 0;
}

void WriteFlag(CSettingsManager& settings, const CJuxString& key, int flag) {
    const char value = flag ? 1 : 0;
    settings.WriteByte(SoundsGuid, key, &value);
}

// A scheme name must stay one folder under "Sounds".
bool IsPlainName(const CJuxString& name) {
    // An empty name would make the scheme folder "Sounds" itself, and ".." would lead out of it.
    if (name.GetLength() == 0 || name == u"." || name == u"..") {
        return false;
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        const WCHAR c = name.GetUnits()[i];
        if (c == u'/' || c == u'\\' || c == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Null without a services manager, so callers must test the result before use.
CSettingsManager* CSoundsManager::Settings() const {
    return m_services ? static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid)) : nullptr;
}

// Settles the options first, then fills the table from the stored alerts or, failing that, from
// the scheme. Without a settings store, all flags are 0 and the default scheme is used.
void CSoundsManager::LoadSettings() {
    CSettingsManager* settings = Settings();
    SoundOptions options;
    options.scheme = kDefaultScheme;
    if (!settings) {
        SetOptions(options);
        LoadScheme();
        return;
    }
    options.disableSounds = ReadFlag(*settings, kDisableSounds);
    options.disableVibrate = ReadFlag(*settings, kDisableVibrate);
    options.softMode = ReadFlag(*settings, kSoftMode);
    CJuxString scheme;
    bool schemeGone = false;
    if (settings->ReadString(SoundsGuid, kScheme, scheme)) {
        // A stored scheme that is gone takes its alerts with it.
        schemeGone = !IsPlainName(scheme) || !CSoundScheme::FolderHasFile(SchemeFolder(scheme));
        // When the stored scheme is gone, the default name set above stays in place and is what
        // LoadScheme reads.
        if (!schemeGone) {
            options.scheme = scheme;
        }
    }
    // Must precede LoadScheme, which takes the scheme name from the stored options and not from a
    // parameter.
    SetOptions(options);
    if (schemeGone || !LoadStoredAlerts(*settings)) {
        LoadScheme();
    }
}

// Returns false before touching the table when the value is missing, empty, larger than 1 MiB or
// does not parse, so the caller can fall back to the scheme. The value is a property bag with
// items "1" to "4", each holding a nested bag with "Wav" and "Use".
bool CSoundsManager::LoadStoredAlerts(CSettingsManager& settings) {
    int size = 0;
    if (!settings.ReadSize(SoundsGuid, kStandardAlerts, &size)) {
        return false;
    }
    if (size <= 0 || static_cast<unsigned>(size) > kMaxAlertsSize) {
        return false;
    }
    std::vector<unsigned char> buffer(static_cast<size_t>(size));
    unsigned length = static_cast<unsigned>(size);
    CPropertyBag alerts;
    if (!settings.ReadBinary(SoundsGuid, kStandardAlerts, buffer.data(), &length) ||
        alerts.Parse(buffer.data(), length) == 0) {
        return false;
    }
    CJuxLock lock(m_lock);
    // Drops the whole table, registered sounds included. LoadScheme does the same; both are
    // reached only from the constructor.
    m_sounds.clear();
    for (unsigned id = 1; id <= 4; ++id) {
        const CPropertyItem* item = alerts.Find(CJuxString(std::to_string(id).c_str(), 0));
        CPropertyBag nested;
        if (!item || item->GetLength() == 0 || nested.Parse(item->GetData(), item->GetLength()) == 0) {
            // One unreadable alert does not fail the load: its id is simply left out of the table,
            // and the others are kept.
            continue;
        }
        const CPropertyItem* wav = nested.Find(kWav);
        const CPropertyItem* use = nested.Find(kUse);
        if (!wav || !use) {
            continue;  // an item without both values is skipped
        }
        SoundEntry entry;
        entry.owner = CoreGuid;
        // Ids count from 1 and the array from 0: id 2 takes kAlertCodes[1], which is 177.
        entry.code = kAlertCodes[id - 1];
        entry.wav = SoundPath::FromStored(wav->GetString(), m_programDir);
        entry.enabled = use->GetByte() != 0 ? 1 : 0;
        m_sounds[id] = entry;
    }
    return true;
}

// The table lock is held for the whole read, since the callback writes entries as lines are
// parsed. If the file breaks off after alert 2, ids 1 and 2 exist and 3 and 4 do not. A missing
// file leaves the table empty.
void CSoundsManager::LoadScheme() {
    CJuxLock lock(m_lock);
    m_sounds.clear();
    CSoundScheme::Read(SchemeFolder(GetOptions().scheme), [this](int alert, const CJuxString& path) {
        SoundEntry entry;
        entry.owner = CoreGuid;
        entry.code = kAlertCodes[alert - 1];
        entry.wav = path;
        // Scheme files carry no on/off flag, so each alert starts switched on.
        entry.enabled = 1;
        m_sounds[static_cast<unsigned>(alert)] = entry;
    });
}

// Does nothing without a settings store. It takes the table lock itself, and the destructor calls
// it before taking that lock.
void CSoundsManager::SaveSettings() {
    CSettingsManager* settings = Settings();
    if (!settings) {
        return;
    }
    const SoundOptions options = GetOptions();
    CJuxLock lock(m_lock);
    WriteFlag(*settings, kDisableSounds, options.disableSounds);
    WriteFlag(*settings, kDisableVibrate, options.disableVibrate);
    WriteFlag(*settings, kSoftMode, options.softMode);
    settings->WriteString(SoundsGuid, kScheme, options.scheme);
    CPropertyBag alerts;
    // All four items are written even when an alert is absent from the table; such an alert gets
    // an empty path and flag 0. Both values must be there, because loading skips an item that
    // lacks either.
    for (unsigned id = 1; id <= 4; ++id) {
        auto it = m_sounds.find(id);
        CPropertyItem wav(kWav, nullptr, 0);
        wav.SetString(it != m_sounds.end() ? it->second.wav : CJuxString());
        CPropertyItem use(kUse, nullptr, 0);
        use.SetByte(it != m_sounds.end() && it->second.enabled ? 1 : 0);
        CPropertyBag nested;
        nested.Insert(wav);
        nested.Insert(use);
        // The size is asked for first, so the buffer fits the nested bag exactly; the outer bag
        // below is packed the same way.
        std::vector<unsigned char> bytes(nested.GetSerializedSize());
        nested.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
        CPropertyItem item(CJuxString(std::to_string(id).c_str(), 0), bytes.data(), static_cast<int>(bytes.size()));
        alerts.Insert(item);
    }
    std::vector<unsigned char> bytes(alerts.GetSerializedSize());
    alerts.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
    const int size = static_cast<int>(bytes.size());
    settings->WriteBinary(SoundsGuid, kStandardAlerts, bytes.data(), &size);
}
