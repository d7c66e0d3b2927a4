/*
 * Loads the settings file into one bag per owner, serves typed reads and writes from memory, and
 * writes all sections back as one file. Every read goes through ReadValue and every write through
 * WriteValue, which hold m_lock while a callback works on the item. A write that changed something
 * calls Changed, which wakes the delayed saver if there is one; the saver and the destructor both
 * end in Save. Load sets m_damaged and m_recovery during construction, and they stay fixed from
 * then on.
 */
#include "CSettingsManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include "jux/AtomicFile.h"

#include "CBagSalvage.h"
#include "CDelayedSaver.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"

namespace {

constexpr int Utf8 = 65001;
constexpr char DamagedSuffix[] = ".bad";
// The last file that read whole, written beside it after every save.
constexpr char CopySuffix[] = ".bak";

std::string ToPath(const CJuxString& text)
{
    // The buffer is copied into path before it is given back. A null buffer gives an empty path,
    // with which the store lives in memory only: Load returns early and Save fails.
    unsigned char* bytes = text.GetBuffer(Utf8);
    std::string path = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return path;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // The reported size only saves reallocations; the loop reads on to the end whatever it says.
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        out.reserve(static_cast<size_t>(info.st_size));
    unsigned char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A signal can interrupt a read before any byte arrives; that is no end of file, so it is
        // tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        out.insert(out.end(), chunk, chunk + got);
    }
    ::close(fd);
    return true;
}

bool ReplaceFile(const std::string& path, const std::vector<unsigned char>& data)
{
    return jux::ReplaceFileContents(path, data.data(), data.size(), 0600);
}

uint32_t GetLe32(const unsigned char* in)
{
    return in[0] | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

void PutLe32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

}  // namespace

CSettingsManager::CSettingsManager(Services::CServicesManager& services, const CJuxString& path)
    : m_services(services), m_path(ToPath(path))
{
    m_clientId = m_services.RegisterClient(SettingsServiceGuid, this);
    Load();
}

CSettingsManager::CSettingsManager(Services::CServicesManager& services)
    : CSettingsManager(services, GetSettingsFilePath())
{
}

CSettingsManager::~CSettingsManager()
{
    // The saver's thread must be gone before the members it uses are destroyed. The Save after it
    // runs whether or not anything changed.
    StopSaving();
    Save();
    if (m_clientId)
        m_services.UnregisterClient(m_clientId);
}

// The program file's folder: its module name up to the last separator.
CJuxString CSettingsManager::GetSettingsFilePath()
{
    WCHAR module[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // Keeps the separator: "/opt/app/program" is shortened to "/opt/app/", to which the file name
    // is added. Without any separator the length reaches 0 and the path is empty.
    while (length > 0 && module[length - 1] != u'/' && module[length - 1] != u'\\')
        --length;
    if (length == 0)
        return CJuxString();
    // The array has one unit more than the length asked for, so this index is in range even at
    // MAX_PATH.
    module[length] = 0;
    return CJuxString(module) + CJuxString(u"settings.jux");
}

// Call with m_lock held, and use the result only while it is held. The section is looked up with
// find, so that reading an unknown owner does not create one.
CPropertyItem* CSettingsManager::FindValue(const JUX_GUID& owner, const CJuxString& key)
{
    auto section = m_sections.find(owner.GetString());
    return section == m_sections.end() ? nullptr : section->second.Find(key);
}

CPropertyItem* CSettingsManager::CreateValue(const JUX_GUID& owner, const CJuxString& key)
{
    CPropertyBag& bag = m_sections[owner.GetString()];
    // Insert refuses a key whose UTF-8 is longer than 255 bytes; Find then gives null, and
    // WriteValue skips the write.
    bag.Insert(CPropertyItem(key, nullptr, 0));
    return bag.Find(key);
}

CPropertyItem* CSettingsManager::FindOrCreate(const JUX_GUID& owner, const CJuxString& key)
{
    CPropertyItem* item = FindValue(owner, key);
    return item ? item : CreateValue(owner, key);
}

template <typename Read>
bool CSettingsManager::ReadValue(const JUX_GUID& owner, const CJuxString& key, Read read)
{
    // The callback runs under the lock, which is not recursive: it must not call back into the
    // store.
    std::lock_guard<std::mutex> guard(m_lock);
    const CPropertyItem* item = FindValue(owner, key);
    return item && read(*item);
}

// Writing the value a key already holds changes nothing and saves nothing,
// so owners may write their whole record after every change.
template <typename Write>
void CSettingsManager::WriteValue(const JUX_GUID& owner, const CJuxString& key, Write write)
{
    // Stays true for a key that is new, even when its value is empty, because its presence alone
    // can be read.
    bool changed = true;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        CPropertyItem* item = FindValue(owner, key);
        if (item) {
            // A copy is needed because write replaces the bytes in place. For 4 bytes rewritten
            // with the same 4 bytes, sizes and contents match and no save is asked for.
            std::vector<unsigned char> before(item->GetData(), item->GetData() + item->GetLength());
            write(*item);
            changed = before.size() != item->GetLength() ||
                      (!before.empty() && std::memcmp(before.data(), item->GetData(), before.size()) != 0);
        } else if ((item = CreateValue(owner, key)) != nullptr) {
            write(*item);
        }
    }
    // Called after m_lock is released, so that m_lock and m_saverLock are not held together.
    if (changed)
        Changed();
}

void CSettingsManager::SaveSoon(int delayMs, std::function<void()> onFailure)
{
    std::lock_guard<std::mutex> guard(m_saverLock);
    // A second call while a saver runs changes nothing: the first delay and onFailure stay in
    // force.
    if (m_saver)
        return;
    m_saver = std::make_unique<CDelayedSaver>(delayMs, [this] { return Save(); }, std::move(onFailure));
    // Changes made before there was a saver are only on record in m_dirty; this schedules their
    // save.
    if (m_dirty)
        m_saver->Changed();
}

void CSettingsManager::StopSaving()
{
    std::unique_ptr<CDelayedSaver> saver;
    {
        std::lock_guard<std::mutex> guard(m_saverLock);
        // Only the pointer is taken under the lock. Joining while holding it would hang if
        // onFailure wrote a setting, since that write waits for m_saverLock in Changed.
        saver = std::move(m_saver);
    }
    // Out of the lock: a change made meanwhile finds no saver and waits for the exit.
    saver.reset();
}

void CSettingsManager::Changed()
{
    std::lock_guard<std::mutex> guard(m_saverLock);
    m_dirty = true;
    if (m_saver)
        m_saver->Changed();
}

bool CSettingsManager::ReadSize(const JUX_GUID& owner, const CJuxString& key, int* size)
{
    return ReadValue(owner, key, [size](const CPropertyItem& item) {
        if (size)
            *size = static_cast<int>(item.GetLength());
        return true;
    });
}

// On entry *size is the room in buffer, on success the bytes copied. On failure *size is
// untouched, so the needed room has to come from ReadSize. An empty value needs no buffer.
bool CSettingsManager::ReadBinary(const JUX_GUID& owner, const CJuxString& key, void* buffer, unsigned* size)
{
    return ReadValue(owner, key, [buffer, size](const CPropertyItem& item) {
        if (!size || *size < item.GetLength() || (item.GetLength() > 0 && !buffer))
            return false;
        if (item.GetLength() > 0)
            std::memcpy(buffer, item.GetData(), item.GetLength());
        *size = item.GetLength();
        return true;
    });
}

bool CSettingsManager::ReadString(const JUX_GUID& owner, const CJuxString& key, CJuxString& value)
{
    return ReadValue(owner, key, [&value](const CPropertyItem& item) {
        value = item.GetString();
        return true;
    });
}

// True means only that the key exists: a value of fewer than 4 bytes gives 0 and still succeeds.
// With a null value pointer the call just tests for the key. ReadWord and ReadByte work alike.
bool CSettingsManager::ReadDword(const JUX_GUID& owner, const CJuxString& key, int* value)
{
    return ReadValue(owner, key, [value](const CPropertyItem& item) {
        if (value)
            *value = static_cast<int>(item.GetDword());
        return true;
    });
}

bool CSettingsManager::ReadWord(const JUX_GUID& owner, const CJuxString& key, short* value)
{
    return ReadValue(owner, key, [value](const CPropertyItem& item) {
        if (value)
            *value = static_cast<short>(item.GetWord());
        return true;
    });
}

bool CSettingsManager::ReadByte(const JUX_GUID& owner, const CJuxString& key, char* value)
{
    return ReadValue(owner, key, [value](const CPropertyItem& item) {
        if (value)
            *value = static_cast<char>(item.GetByte());
        return true;
    });
}

void CSettingsManager::WriteBinary(const JUX_GUID& owner, const CJuxString& key, const void* data, const int* size)
{
    // Null data or a null size stores an empty value under the key, whereas the number writers
    // below do nothing when given null.
    WriteValue(owner, key, [data, size](CPropertyItem& item) { item.SetBinary(data, size ? *size : 0); });
}

void CSettingsManager::WriteString(const JUX_GUID& owner, const CJuxString& key, const CJuxString& value)
{
    WriteValue(owner, key, [&value](CPropertyItem& item) { item.SetString(value); });
}

void CSettingsManager::WriteDword(const JUX_GUID& owner, const CJuxString& key, const int* value)
{
    if (value)
        WriteValue(owner, key, [value](CPropertyItem& item) { item.SetDword(static_cast<DWORD>(*value)); });
}

void CSettingsManager::WriteWord(const JUX_GUID& owner, const CJuxString& key, const short* value)
{
    if (value)
        WriteValue(owner, key, [value](CPropertyItem& item) { item.SetWord(static_cast<WORD>(*value)); });
}

void CSettingsManager::WriteByte(const JUX_GUID& owner, const CJuxString& key, const char* value)
{
    if (value)
        WriteValue(owner, key, [value](CPropertyItem& item) { item.SetByte(static_cast<BYTE>(*value)); });
}

// Sections follow one another, each framed like a property item. Every
// section and item that can be read whole is kept (CBagSalvage); a cut
// damages only what follows it. A damaged file (also the last whole copy cut
// short where a section ends) is kept as ".bad", and what it no longer holds
// is taken from that copy (CSettingsRecovery). Any other file that reads
// whole is taken as it stands.
void CSettingsManager::Load()
{
    std::vector<unsigned char> data;
    // A file that cannot be opened is not treated as damage: the store starts empty and there is
    // no notice.
    if (m_path.empty() || !ReadWholeFile(m_path, data))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    CBagSalvage salvage;
    const size_t size = data.size();
    size_t pos = 0;
    CJuxString last;
    while (pos < size) {
        size_t n = data[pos];
        // A section header takes n + 5 bytes. With n 2 and 6 bytes left, the length field is
        // incomplete, so reading ends with what follows the last section noted as lost.
        if (size - pos < n + 5) {
            salvage.AddLost({last, {}, last.GetLength() ? CBagSalvage::Place::After : CBagSalvage::Place::Everything});
            break;
        }
        const uint64_t length = GetLe32(&data[pos + 1 + n]);
        // A length of 100 with 60 bytes left gives have 60 and cut true; the section is then read
        // from those 60. The 64-bit type lets the two be compared without loss.
        const size_t have = static_cast<size_t>(std::min<uint64_t>(length, size - pos - n - 5));
        const bool cut = have < length;
        CJuxString name = n ? CJuxString(&data[pos + 1], static_cast<int>(n), Utf8) : CJuxString();
        // A name may occur twice in the file; the later items then join the same bag. The flag
        // keeps the erase below from removing a section that was there before.
        const bool known = m_sections.count(name) != 0;
        CPropertyBag& bag = m_sections[name];
        const bool whole = salvage.Read(&data[pos + 5 + n], have, cut, bag, name);
        // Read sees only whole items here and notes no loss itself. If the cut fell right after
        // the header, have is 0, the bag of a new section is empty, and Following reports
        // everything in it.
        if (whole && cut)
            salvage.AddLost(CBagSalvage::Following(name, {}, bag));  // cut between two items
        if (!whole || cut)
            m_recovery.NoteIncomplete(name, whole ? 0 : salvage.CutLevels());
        if (cut && !known && bag.GetCount() == 0)
            m_sections.erase(name);  // nothing of it was read
        last = name;
        // Advances by the framed length even when an item inside was bad, so damage within one
        // section does not cost the next.
        pos += n + 5 + have;
    }
    std::vector<unsigned char> copy;
    const bool hasCopy = ReadWholeFile(m_path + CopySuffix, copy) && !copy.empty();
    // The copy cut where a section ends reads whole, but lacks what the copy
    // holds; a whole file of other bytes (restored, copied in) is not cut.
    const bool copyCutShort =
        hasCopy && data.size() < copy.size() && std::equal(data.begin(), data.end(), copy.begin());
    bool lacking = false;
    // With losses already noted the file counts as damaged anyway. An empty file beside a good
    // copy gets here too: nothing was lost in reading, yet each section the copy names is lacking.
    if (copyCutShort && salvage.Lost().empty()) {
        for (const CJuxString& name : CSettingsRecovery::SectionNames(copy))
            lacking = lacking || m_sections.count(name) == 0;
    }
    m_damaged = !salvage.Lost().empty() || lacking;
    if (!m_damaged)
        return;
    // The bytes are kept as they were read, before a later save replaces the file with the mended
    // settings. Load itself asks for no save, so that happens at the next change or at exit.
    ReplaceFile(m_path + DamagedSuffix, data);
    m_recovery.SetLost(salvage.Lost());
    if (hasCopy)
        m_recovery.Restore(copy, m_sections);
}

CJuxString CSettingsManager::DamageNotice(const TextLookup& text) const
{
    // Needs no lock, since both members are settled once the constructor is done.
    return m_damaged ? m_recovery.Notice(text) : CJuxString();
}

bool CSettingsManager::Save()
{
    if (m_path.empty())
        return false;
    // Taken before m_lock and held until both files are written: a save with older contents cannot
    // then land on top of a newer one.
    std::lock_guard<std::mutex> saving(m_fileLock);
    std::vector<unsigned char> out;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t total = 0;
        // An upper bound: the 4 length bytes, the name's length byte and the longest name allowed,
        // plus the items.
        for (const auto& [name, bag] : m_sections)
            total += 5 + 255 + bag.GetSerializedSize();
        out.reserve(total);
        for (const auto& [name, bag] : m_sections) {
            std::vector<unsigned char> nameBytes = CPropertyItem::ToUtf8(name);
            // A longer name cannot be expressed in the one-byte length, and a shortened one would
            // break the framing of what follows.
            if (nameBytes.size() > CPropertyItem::MaxNameBytes)
                continue;
            unsigned length = bag.GetSerializedSize();
            out.push_back(static_cast<unsigned char>(nameBytes.size()));
            out.insert(out.end(), nameBytes.begin(), nameBytes.end());
            PutLe32(out, length);
            // The bag is written straight into the grown vector. For an empty bag, at would equal
            // the size and index past the end, hence the check on length.
            size_t at = out.size();
            out.resize(at + length);
            if (length)
                bag.Serialize(&out[at], length);
        }
    }
    // m_lock is free by now, so readers and writers do not wait for the disk. On failure the copy
    // is left alone too, still matching an earlier save.
    if (!ReplaceFile(m_path, out))
        return false;
    // The copy a damaged file is mended from; the file just written reads whole.
    ReplaceFile(m_path + CopySuffix, out);
    // The result speaks for the settings file alone; a copy that could not be written does not
    // fail the save.
    return true;
}
