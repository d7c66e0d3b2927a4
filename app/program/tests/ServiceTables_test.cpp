// The services that plug-ins call through their tables of virtual operations
// keep the published order, with no destructor slot anywhere in it: each
// operation's slot, read from its pointer to member (Itanium C++ ABI: one
// more than the byte offset in the table), is its place in the list.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "CContactList.h"
#include "CImageService.h"
#include "CNetworkManager.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CSoundsManager.h"
#include "ConnectionSettings.h"

namespace {

// Reads an operation's place in its class's table of virtual functions from the pointer to member
// alone, so no object is needed. A function that is not virtual gives -1, a number InOrder never
// produces, so the comparison fails for it.
template <class Member>
std::ptrdiff_t Slot(Member member)
{
    // A pointer to member function takes two words in this ABI. Where the layout differs, or for a
    // pointer to a data member, the build stops here, before the copy below could read the wrong
    // number of bytes.
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "Itanium pointer to member function");
    // The first word tells which function it is. The second is the adjustment to the object
    // pointer and is not looked at.
    std::ptrdiff_t parts[2];
    // No cast turns a pointer to member into an integer, so its bytes are copied.
    std::memcpy(parts, &member, sizeof parts);
    // Table offsets are multiples of the pointer size, so adding one makes the word odd. A plain
    // function's even address has the low bit clear.
    if ((parts[0] & 1) == 0)
        return -1;  // not virtual
    // With 8-byte pointers the third operation lies at byte 16, so its word is 17 and (17 - 1) / 8
    // gives slot 2.
    return (parts[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// The members have different types, hence the pack. An overloaded name would not compile here,
// because its type cannot be deduced.
template <class... Members>
std::vector<std::ptrdiff_t> Slots(Members... members)
{
    // A braced list is evaluated and stored left to right, so the result keeps the order of the
    // arguments.
    return {Slot(members)...};
}

// Gives the numbers from 0 up: InOrder(3) is {0, 1, 2}. Comparing with it checks the count of
// operations as well as each place.
std::vector<std::ptrdiff_t> InOrder(size_t count)
{
    std::vector<std::ptrdiff_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::ptrdiff_t>(i);
    return order;
}

}  // namespace

TEST(ServiceTables, ServicesManager)
{
    using S = Services::CServicesManager;
    // The order of this list is the contract. CreateQueue stands fifth, so it must have slot 4; a
    // virtual function declared before it would make that 5 and shift those after it too.
    auto slots = Slots(&S::RegisterClient, &S::UnregisterClient, &S::IsClientRegistered, &S::GetClient,
                       &S::CreateQueue, &S::DestroyQueue, &S::PostEvent, &S::RegisterEvent, &S::UnregisterEvent,
                       &S::FireEvent, &S::Subscribe, &S::Unsubscribe);
    EXPECT_EQ(slots, InOrder(12));
}

TEST(ServiceTables, SettingsManager)
{
    using S = CSettingsManager;
    // Six reads fill slots 0 to 5 and five writes slots 6 to 10. The reads start with ReadSize,
    // which has no counterpart among the writes.
    auto slots = Slots(&S::ReadSize, &S::ReadBinary, &S::ReadString, &S::ReadDword, &S::ReadWord, &S::ReadByte,
                       &S::WriteBinary, &S::WriteString, &S::WriteDword, &S::WriteWord, &S::WriteByte);
    EXPECT_EQ(slots, InOrder(11));
}

TEST(ServiceTables, ProtocolsManager)
{
    using P = CProtocolsManager;
    // An operation appended to the class goes at the end of this list, and the count below grows
    // with it. When a place is wrong, the failure prints both lists, and the first differing
    // number points at the operation that moved.
    auto slots = Slots(
        &P::ScanProtocols, &P::GetProtocolCount, &P::FindProtocol, &P::GetProtocolByIndex, &P::AddAccount,
        &P::DeleteAccount, &P::GetAccountCount, &P::GetAccountNo, &P::GetAccountName, &P::GetAccountProtocol,
        &P::GetAccountValueSize, &P::GetAccountBinary, &P::GetAccountString, &P::GetAccountDword, &P::GetAccountWord,
        &P::GetAccountByte, &P::SetAccountBinary, &P::SetAccountString, &P::SetAccountDword, &P::SetAccountWord,
        &P::SetAccountByte, &P::GetImages, &P::GetContactStatusInfo, &P::InitRootMenu, &P::InitGroupMenu,
        &P::InitContactMenu, &P::InitMessageWindowMenu, &P::CreateGroup, &P::RenameGroup, &P::DeleteGroup,
        &P::RenameContact, &P::MoveContact, &P::DeleteContact, &P::ContactAddedToNotInList, &P::SendMessage,
        &P::GetAccountDetailsDlgInfo, &P::GetContactDetailsDlgInfo, &P::Search, &P::GetFindUserDlgInfo,
        &P::InitFindMenu, &P::SetStatus, &P::GetStatus, &P::GetStatusInfo, &P::GetConnectTime,
        &P::GetStatusMenuInfo, &P::GetOptionsDlgInfo, &P::RequestContactStatusInfo);
    EXPECT_EQ(slots, InOrder(47));
}

TEST(ServiceTables, ContactList)
{
    using L = CContactList;
    // Only the operations named here are looked up, so a new one is checked once it is listed.
    auto slots = Slots(&L::BeginTransaction, &L::EndTransaction, &L::AddGroup, &L::NotifyGroupAdded,
                       &L::DeleteGroup, &L::NotifyGroupChanged, &L::AddContact, &L::NotifyContactAdded,
                       &L::DeleteContact, &L::MoveContact, &L::GetContactGroup, &L::NotifyContactStatusChanged,
                       &L::NotifyContactChanged, &L::CheckAntiSpam, &L::PostMessageReceived, &L::PostMessageAck,
                       &L::FindOrAddNotInList, &L::DeleteNotInList, &L::DeleteAccountNotInList, &L::IsNotInList,
                       &L::GetContactAccount, &L::GetBinary, &L::GetString, &L::GetDword, &L::GetWord, &L::GetByte,
                       &L::SetBinary, &L::SetString, &L::SetDword, &L::SetWord, &L::SetByte, &L::GetAccountItems,
                       &L::GetAcceptOnlyFromList, &L::AddStrangerContact);
    EXPECT_EQ(slots, InOrder(34));
}

TEST(ServiceTables, NetworkManager)
{
    using N = CNetworkManager;
    auto slots = Slots(&N::CreateConnection, &N::HasConnection, &N::DestroyConnection, &N::OpenConnection,
                       &N::SendData, &N::ReadData, &N::CloseConnection, &N::SetKeepAlive, &N::GetBytesAvailable,
                       &N::GetReceiveBufferSize, &N::GetDefaultSettings, &N::SetDefaultSettings);
    EXPECT_EQ(slots, InOrder(12));
}

TEST(ServiceTables, ImageAndSoundServices)
{
    using I = CImageService;
    // Each class has its own table, so the numbering starts again at 0 for the second service. A
    // failure in the first check does not stop the second.
    EXPECT_EQ(Slots(&I::DrawImage, &I::AddImage, &I::ReleaseImage, &I::GetBackgroundBrush,
                    &I::CreateBackgroundBitmap),
              InOrder(5));
    using S = CSoundsManager;
    EXPECT_EQ(Slots(&S::RegisterSound, &S::UnregisterSound, &S::GetSound, &S::FindSound, &S::PlaySound),
              InOrder(5));
}

// The connection record plug-ins fill in and hand back keeps its nine
// fields in their order, and not a byte more: a plug-in built to it passes
// a record of this size.
TEST(ServiceTables, ConnectionSettingsRecord)
{
    // A const object without an initializer compiles only if the record's defaults initialize it.
    const ConnectionSettings c;
    // Offsets are measured on a real object, since offsetof is guaranteed only for standard-layout
    // types.
    auto at = [&c](const void* field) {
        return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&c));
    };
    // The offsets below rest on this size. If the string class changes, this check fails too and
    // shows the cause.
    EXPECT_EQ(sizeof(CJuxString), 24u);
    const std::vector<size_t> offsets{at(&c.host),      at(&c.port),       at(&c.proxyType),
                                      at(&c.proxyHost), at(&c.proxyPort),  at(&c.proxyAuthentication),
                                      at(&c.proxyLogin), at(&c.proxyPassword), at(&c.secureMode)};
    // host takes bytes 0 to 23, so port is at 24; proxyHost runs from 32 to 55, so proxyPort is at
    // 56.
    EXPECT_EQ(offsets, (std::vector<size_t>{0, 24, 28, 32, 56, 60, 64, 88, 112}));
    // secureMode starts at 112, so it and the padding after it take 8 bytes.
    EXPECT_EQ(sizeof(ConnectionSettings), 120u);
}

// Nothing past the published operations either: a destructor declared
// virtual after them would add slots the plug-ins do not know of.
TEST(ServiceTables, NoDestructorSlot)
{
    // The trait also sees a virtual destructor inherited from a base. One declared last would
    // leave the slots of the listed operations unchanged, so the order tests would still pass.
    EXPECT_FALSE(std::has_virtual_destructor_v<Services::CServicesManager>);
    EXPECT_FALSE(std::has_virtual_destructor_v<CSettingsManager>);
    EXPECT_FALSE(std::has_virtual_destructor_v<CProtocolsManager>);
    EXPECT_FALSE(std::has_virtual_destructor_v<CContactList>);
    EXPECT_FALSE(std::has_virtual_destructor_v<CNetworkManager>);
    EXPECT_FALSE(std::has_virtual_destructor_v<CImageService>);
    EXPECT_FALSE(std::has_virtual_destructor_v<CSoundsManager>);
}
