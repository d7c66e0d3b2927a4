// User search: the criteria the search pages store, the three meta search
// requests, and the found users posted to the program as "Search result".
#include <cstdlib>
#include <string>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CMetaSearchByEmail.h"
#include "CMetaSearchByUin.h"
#include "CMetaSearchResult.h"
#include "CMetaWhitePagesSearch.h"
#include "CSearchResultEventArg.h"
#include "CServicesManager.h"
#include "CVupPlugin.h"
#include "ProtocolEvents.h"
#include "ProtocolStatus.h"
#include "ServiceGuids.h"
#include "VupAccount.h"

namespace {

// Plug-in pictures of a found user by the server's online indicator.
constexpr int kOfflinePicture = 2;
constexpr int kOnlinePicture = 5;
constexpr int kNotInListPicture = 20;

}  // namespace

// The callback runs with the lock held, so it must not call this method or GetSearchCriteria: the
// mutex is not recursive and the thread would block itself.
void VupAccount::ChangeSearchCriteria(const std::function<void(SearchCriteria&)>& change)
{
    std::lock_guard<std::mutex> lock(m_searchLock);
    change(m_search);
}

SearchCriteria VupAccount::GetSearchCriteria()
{
    std::lock_guard<std::mutex> lock(m_searchLock);
    return m_search;
}

// Stores the search kind for the page and works on a copy, so the lock is not held while the
// request is sent. Page 3 gives kind 2; a page outside 0 to 3 keeps the kind of the search before.
void VupAccount::OnSearch(int page)
{
    SearchCriteria criteria;
    {
        std::lock_guard<std::mutex> lock(m_searchLock);
        if (page == 0 || page == 1)
            m_search.kind = page;
        else if (page == 2 || page == 3)
            m_search.kind = 2;  // both global pages search together
        criteria = m_search;
    }
    // A search that sends nothing ends at once, so the dialog does not wait
    // for replies that never come.
    if (!SearchUsers(criteria))
        PostSearchResult(nullptr);
}

// True means that a request went out and replies may follow. Being offline, a number of 0, an
// empty address, an unknown kind or a failed send gives false, which OnSearch turns into the end
// of the search.
bool VupAccount::SearchUsers(const SearchCriteria& criteria)
{
    if (m_status.load() < Protocols::StatusOnline)
        return false;
    const DWORD owner = OwnerNumber();
    const DWORD requestId = static_cast<DWORD>(std::rand());
    // The remainder keeps the number within 0 to 32767, so the top bit of the WORD stays clear.
    const WORD metaSequence = static_cast<WORD>(std::rand() % 0x8000);
    switch (criteria.kind) {
    case 0:
        if (criteria.number == 0)
            return false;
        return Send([&](WORD sequence, BYTE* buffer) {
            CMetaSearchByUin packet(sequence, requestId, owner, metaSequence, criteria.number);
            return packet.Pack(buffer);
        });
    case 1:
        if (criteria.email.GetLength() == 0)
            return false;
        return Send([&](WORD sequence, BYTE* buffer) {
            CMetaSearchByEmail packet(sequence, requestId, owner, metaSequence, criteria.email);
            return packet.Pack(buffer);
        });
    case 2:
        // Unlike the other two kinds, this one is sent without a check for empty criteria.
        return Send([&](WORD sequence, BYTE* buffer) {
            CMetaWhitePagesSearch packet(sequence, requestId, owner, metaSequence, &criteria);
            return packet.Pack(buffer);
        });
    default:
        return false;
    }
}

// Tells HandleMetaSnac whether the frame was a search reply, not whether a user was found: false
// lets the caller try the frame as contact details.
bool VupAccount::HandleSearchReply(const BYTE* frame, int length)
{
    CMetaSearchResult reply;
    if (!reply.Unpack(frame, length))
        return false;
    const FoundUser& user = reply.GetUser();
    CContactList* list = ContactList();
    // A reply without a user number skips this block but still reaches the test for the last reply
    // below.
    if (user.number != 0 && list) {
        SearchResultInfo info;
        info.accountName = CJuxString(std::to_string(user.number).c_str(), 65001);
        info.contact = list->FindOrAddNotInList(static_cast<unsigned>(m_accountNo), info.accountName);
        // A contact of the list keeps the name the user gave it.
        if (info.contact != 0 && list->IsNotInList(info.contact))
            list->SetString(info.contact, CJuxString(u"CL Alias"),
                            user.nickname.GetLength() > 0 ? user.nickname : info.accountName);
        // Status 0 shows picture 2, status 1 shows picture 5, and any other value shows picture
        // 20.
        const int picture = user.status == 0 ? kOfflinePicture : user.status == 1 ? kOnlinePicture : kNotInListPicture;
        info.images.Append(CVupPlugin::Instance().Picture(picture));
        info.nickname = user.nickname;
        info.firstName = user.firstName;
        info.lastName = user.lastName;
        info.email = user.email;
        info.gender = user.gender;
        info.age = user.age;
        // A user for whom the list gave no contact is not reported.
        if (info.contact != 0)
            PostSearchResult(&info);
    }
    // Comes after the user has been posted, since the last reply can carry one too; the end mark
    // must not overtake it.
    if (reply.IsLast())
        PostSearchResult(nullptr);
    return true;
}

// A null info posts the event without a result, which marks the end of the search. Both a search
// that could not start and the last reply end this way.
void VupAccount::PostSearchResult(const SearchResultInfo* info)
{
    if (!m_env.services)
        return;
    m_env.services->PostEvent(m_managerQueue, VupProtocolGuid, CJuxString(Protocols::Events::SearchResult),
                              new CEventArgInt(m_accountNo), info ? CreateSearchResultEventArg(*info) : nullptr,
                              false);
}
