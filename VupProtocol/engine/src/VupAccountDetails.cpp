// User details: the full-details requests of the details pages, the storage
// of the info replies as contact properties and own-account settings, and
// the save request of the own details.
#include <cstdlib>
#include <vector>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "IVupSettingsStore.h"
#include "CMetaBasicInfo.h"
#include "CMetaFullInfoRequest.h"
#include "CMetaInterestsInfo.h"
#include "CMetaMoreInfo.h"
#include "CMetaNotesInfo.h"
#include "CMetaSaveInfo.h"
#include "CMetaWorkInfo.h"
#include "CServicesManager.h"
#include "ProtocolEvents.h"
#include "ProtocolStatus.h"
#include "ServiceGuids.h"
#include "VupAccount.h"
#include "VupDetailKeys.h"
#include "VupText.h"

namespace Ev = Protocols::Events;
namespace Keys = VupDetailKeys;

namespace {

// One value of a reply, under its key with its width.
struct DetailValue {
    // The width decides which field counts and which setter StoreDetails calls: text for Text,
    // number for both Word and Byte. The key is only a pointer, so it must point to text that
    // outlives the value, as the constants in Keys do.
    enum Width { Text, Word, Byte };
    const char16_t* key;
    Width width;
    CJuxString text;
    WORD number = 0;
};

// Reply texts count their closing zero; the stored text does not.
CJuxString Clean(const CJuxString& text)
{
    int length = text.GetLength();
    // Takes off all zeros at the end and leaves those inside: four units "Ann" plus a zero become
    // three.
    while (length > 0 && text.GetUnits()[length - 1] == 0)
        --length;
    return length == text.GetLength() ? text : text.Substring(0, length);
}

// These three helpers fill DetailValue by position, so they depend on the order of its fields.
DetailValue TextValue(const char16_t* key, const CJuxString& text) { return {key, DetailValue::Text, Clean(text)}; }
DetailValue WordValue(const char16_t* key, WORD value) { return {key, DetailValue::Word, CJuxString(), value}; }
DetailValue ByteValue(const char16_t* key, BYTE value) { return {key, DetailValue::Byte, CJuxString(), value}; }

// The reply record of the subtype, unpacked from the frame: its values, its
// meta sequence and, for a basic reply, the nickname. False when the
// subtype is not one of the five or the frame does not unpack.
bool ReadInfoReply(WORD subtype, const BYTE* frame, int length, std::vector<DetailValue>& values, WORD& sequence,
                   CJuxString& nickname)
{
    // Each case fills the outputs only after its record has unpacked, so on false the caller's
    // values are as they were.
    switch (subtype) {
    case 0x00C8: {
        CMetaBasicInfo reply;
        if (!reply.Unpack(frame, length))
            return false;
        const CMetaBasicInfo::Fields& f = reply.GetFields();
        values = {TextValue(Keys::NickName, f.nickname),     TextValue(Keys::FirstName, f.firstName),
                  TextValue(Keys::LastName, f.lastName),     TextValue(Keys::Email, f.email),
                  TextValue(Keys::HomeCity, f.homeCity),     TextValue(Keys::HomeState, f.homeState),
                  TextValue(Keys::HomePhone, f.homePhone),   TextValue(Keys::HomeFax, f.homeFax),
                  TextValue(Keys::HomeAddress, f.homeAddress), TextValue(Keys::CellPhone, f.cellPhone),
                  TextValue(Keys::HomeZip, f.homeZip),       WordValue(Keys::HomeCountry, f.homeCountry),
                  ByteValue(Keys::GmtOffset, f.gmtOffset),   ByteValue(Keys::AuthorizationFlag, f.authorization),
                  ByteValue(Keys::WebAwareFlag, f.webAware), ByteValue(Keys::DirectConnection, f.directConnection),
                  ByteValue(Keys::PublishEmailFlag, f.publishEmail)};
        // Already among the values, but handed out by itself as well, because StoreDetails may
        // rename the contact to it.
        nickname = Clean(f.nickname);
        sequence = reply.GetMetaSequence();
        return true;
    }
    case 0x00D2: {
        CMetaWorkInfo reply;
        if (!reply.Unpack(frame, length))
            return false;
        const CMetaWorkInfo::Fields& f = reply.GetFields();
        values = {TextValue(Keys::WorkCity, f.city),         TextValue(Keys::WorkState, f.state),
                  TextValue(Keys::WorkPhone, f.phone),       TextValue(Keys::WorkFax, f.fax),
                  TextValue(Keys::WorkAddress, f.address),   TextValue(Keys::WorkZip, f.zip),
                  WordValue(Keys::WorkCountry, f.country),   TextValue(Keys::WorkCompany, f.company),
                  TextValue(Keys::WorkDepartment, f.department), TextValue(Keys::WorkPosition, f.position),
                  WordValue(Keys::WorkOccupation, f.occupation), TextValue(Keys::WorkWebPage, f.webPage)};
        sequence = reply.GetMetaSequence();
        return true;
    }
    case 0x00DC: {
        CMetaMoreInfo reply;
        if (!reply.Unpack(frame, length))
            return false;
        const CMetaMoreInfo::Fields& f = reply.GetFields();
        values = {WordValue(Keys::Age, f.age),
                  ByteValue(Keys::Gender, f.gender),
                  TextValue(Keys::HomePage, f.homepage),
                  WordValue(Keys::BirthYear, f.birthYear),
                  ByteValue(Keys::BirthMonth, f.birthMonth),
                  ByteValue(Keys::BirthDay, f.birthDay),
                  ByteValue(Keys::SpokenLanguage[0], f.language1),
                  ByteValue(Keys::SpokenLanguage[1], f.language2),
                  ByteValue(Keys::SpokenLanguage[2], f.language3),
                  TextValue(Keys::City, f.city),
                  TextValue(Keys::State, f.state),
                  WordValue(Keys::Country, f.country),
                  ByteValue(Keys::MaritalStatus, f.maritalStatus),
                  TextValue(Keys::LocalizationId, f.localizationId),
                  TextValue(Keys::LocalizationEmail, f.localizationEmail)};
        sequence = reply.GetMetaSequence();
        return true;
    }
    case 0x00E6: {
        CMetaNotesInfo reply;
        if (!reply.Unpack(frame, length))
            return false;
        values = {TextValue(Keys::About, reply.GetAbout())};
        sequence = reply.GetMetaSequence();
        return true;
    }
    case 0x00F0: {
        CMetaInterestsInfo reply;
        if (!reply.Unpack(frame, length))
            return false;
        values.clear();
        // Each slot gives two values, the category and the text, and empty slots are included. An
        // interest that its owner has removed thus overwrites the one stored before.
        for (int i = 0; i < CMetaInterestsInfo::MaxInterests; ++i) {
            values.push_back(WordValue(Keys::Interest[i], reply.GetInterest(i).category));
            values.push_back(TextValue(Keys::InterestKeys[i], reply.GetInterest(i).text));
        }
        sequence = reply.GetMetaSequence();
        return true;
    }
    default:
        // StoreDetails then returns early and leaves the pending request alone.
        return false;
    }
}

}  // namespace

// Contact 0 asks for the account's own details, any other for those of that contact. The replies
// come later and reach StoreDetails, which finds the contact again by the sequence chosen here.
void VupAccount::RequestDetails(int contact)
{
    CContactList* list = ContactList();
    // Needs the contact list and a status of at least online; otherwise the request is dropped
    // without a word to the caller.
    if (!list || m_status.load() < Protocols::StatusOnline)
        return;
    DWORD number = OwnerNumber();
    if (contact != 0) {
        CJuxString name;
        if (!list->GetString(contact, CJuxString(u"Account name"), name))
            return;
        number = static_cast<DWORD>(std::strtoul(VupText::Encode(name, VupText::CodePageUtf8).c_str(), nullptr, 10));
    }
    // A sequence of its own, so replies find their request.
    WORD sequence = static_cast<WORD>(std::rand());
    // Two pending requests with one sequence would store the details under the wrong contact. If 7
    // is drawn while 7 and 8 are pending, 9 is used; after 0xFFFF the count goes on at 0.
    while (m_detailsRequests.count(sequence))
        ++sequence;
    // Noted before the request is sent, so a reply always finds its contact. 0 is stored as well
    // and stands for the own account.
    m_detailsRequests[sequence] = contact;
    const DWORD owner = OwnerNumber();
    // Two different numbers go into the packet: flapSequence counts the frames of the connection,
    // while sequence comes back in the replies.
    Send([&](WORD flapSequence, BYTE* buffer) {
        CMetaFullInfoRequest packet(flapSequence, static_cast<DWORD>(std::rand()), owner, sequence, number);
        return packet.Pack(buffer);
    });
}

// False when there is nothing to save, when the account is not online or when sending fails. True
// means only that the request went out, not that the server took the new details.
bool VupAccount::SendOwnDetails(const CTLVCol& fields)
{
    if (fields.empty() || m_status.load() < Protocols::StatusOnline)
        return false;
    const DWORD owner = OwnerNumber();
    const DWORD requestId = static_cast<DWORD>(std::rand());
    // Between 0 and 0x7FFF, and not entered in m_detailsRequests, which this file fills only with
    // requests to read details.
    const WORD metaSequence = static_cast<WORD>(std::rand() % 0x8000);
    return Send([&](WORD sequence, BYTE* buffer) {
        CMetaSaveInfo packet(sequence, requestId, owner, metaSequence, fields);
        return packet.Pack(buffer);
    });
}

// Handles one reply of a series. The values go to the contact's properties, to the account's
// settings or to both, depending on whom the request was for. Returns 0 in every case, stored or
// not.
int VupAccount::StoreDetails(WORD subtype, const BYTE* frame, int length)
{
    CContactList* list = ContactList();
    if (!list)
        return 0;
    std::vector<DetailValue> values;
    WORD sequence = 0;
    CJuxString nickname;
    if (!ReadInfoReply(subtype, frame, length, values, sequence, nickname))
        return 0;
    auto request = m_detailsRequests.find(sequence);
    // A reply that no pending request accounts for is dropped before anything is written.
    if (request == m_detailsRequests.end())
        return 0;
    const int contact = request->second;
    const CJuxString accountNameKey(u"Account name");

    if (contact != 0) {
        for (const DetailValue& v : values) {
            const CJuxString key(v.key);
            // The contact list keeps words as signed numbers: 40000 is stored as -25536, and a
            // cast back to WORD gives 40000 again.
            if (v.width == DetailValue::Text)
                list->SetString(contact, key, v.text);
            else if (v.width == DetailValue::Word)
                list->SetWord(contact, key, static_cast<short>(v.number));
            else
                list->SetByte(contact, key, static_cast<unsigned char>(v.number));
        }
        if (subtype == 0x00C8) {
            // A contact still shown under its number takes its nickname.
            CJuxString name;
            CJuxString alias;
            list->GetString(contact, accountNameKey, name);
            list->GetString(contact, CJuxString(u"CL Alias"), alias);
            // Name and alias being equal means that the contact was never given a name of its own.
            // An alias that differs is kept, and so are the aliases of contacts in group 0 or with
            // an empty nickname.
            if (name == alias && nickname.GetLength() > 0 && list->GetContactGroup(contact) != 0)
                RenameContact(contact, nickname);
        }
        // Posted after the values are in the list, and once for each reply, so a single request
        // can raise it several times.
        if (m_env.services)
            m_env.services->PostEvent(m_managerQueue, VupProtocolGuid, CJuxString(Ev::ContactDetailsReceived),
                                      new CEventArgInt(m_accountNo), new CEventArgInt(contact), true);
    }

    // The user can have his own number in his contact list. Details asked for through that contact
    // are then written twice, to the contact above and to the settings below.
    bool own = contact == 0;
    if (!own) {
        CJuxString name;
        own = list->GetString(contact, accountNameKey, name) && name == m_settings.GetAccountName();
    }
    if (own) {
        // The same values under the same keys as for a contact, but kept by account number; words
        // need no cast here because SetWord is given the WORD itself.
        IVupSettingsStore& store = m_settings.Store();
        for (const DetailValue& v : values) {
            const CJuxString key(v.key);
            if (v.width == DetailValue::Text)
                store.SetString(m_accountNo, key, v.text);
            else if (v.width == DetailValue::Word)
                store.SetWord(m_accountNo, key, v.number);
            else
                store.SetByte(m_accountNo, key, static_cast<BYTE>(v.number));
        }
        if (m_env.services)
            m_env.services->PostEvent(m_managerQueue, VupProtocolGuid, CJuxString(Ev::DetailsReceived),
                                      new CEventArgInt(m_accountNo), nullptr, true);
    }

    CSnacPacket header;
    // All replies to one request share its sequence. Flag bit 0x0001 says that more of them
    // follow, so the request is forgotten only at a reply without it; erased sooner, the later
    // replies would find no contact and be dropped.
    if (header.Unpack(frame, length) && (header.GetFlags() & 0x0001) == 0)
        m_detailsRequests.erase(sequence);
    return 0;
}
