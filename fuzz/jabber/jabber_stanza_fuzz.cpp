// Arbitrary bytes as the server's side of a stream that the account has
// just opened: features, SASL steps, stream errors and iq stanzas all go
// through the account's dispatch.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "CServicesManager.h"
#include "JabberAccount.h"

namespace {

struct Fixture {
    Services::CServicesManager services;
    std::unique_ptr<JabberAccount> account = std::make_unique<JabberAccount>(&services, 0x10000001, 0);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture* fixture = new Fixture();
    if (size > 100000)
        return 0;
    JabberAccount& account = *fixture->account;
    account.BeginSessionWithoutNetwork(u"example.org");
    static const char header[] =
        "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
        "from='example.org' id='1' version='1.0'>";
    account.ReceiveBytes(header, static_cast<int>(sizeof header - 1));
    // An exact-size copy, so a read past the bytes is caught.
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    account.ReceiveBytes(bytes.get(), static_cast<int>(size));
    return 0;
}
