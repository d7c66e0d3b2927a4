// Packets we build, decoded by an independent OSCAR dissector (tshark): the
// frames are wrapped as TCP on port 5190 with text2pcap and the fields the
// dissector reports are compared with what we meant to send. The login hash
// is computed a second time with OpenSSL's MD5.
#include "CSnacAuthKeyReply.h"
#include "CSnacListAdd.h"
#include "CSnacMd5Login.h"
#include "CSnacPlainMessage.h"
#include "CSnacRateAck.h"
#include "CSnacRateInfo.h"
#include "CSnacSetStatus.h"
#include "PacketTestUtil.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

// Looks in three fixed directories, not along PATH. A tool installed elsewhere counts as absent,
// and the tests are then skipped.
bool HaveTool(const char* name)
{
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        if (access((std::string(dir) + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// Returns what the command wrote to standard output, or an empty string if it couldn't be started.
// The exit status is not passed on, so callers judge by the output.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

Bytes OpenSslMd5(const Bytes& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
    // The buffer is sized for the largest digest OpenSSL has; the returned size trims it to MD5's
    // 16 bytes.
    return Bytes(digest, digest + size);
}

// Turns the spaced upper-case form "4A 0B" into "4a0b", the way PDML writes its value attributes.
std::string LowerHex(const Bytes& bytes)
{
    std::string hex = ToHex(bytes);
    std::string out;
    for (char c : hex) {
        if (c != ' ')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// One dissected frame: the PDML lines of the frame.
class Dissected {
public:
    explicit Dissected(std::string pdml) : m_pdml(std::move(pdml)) {}

    // The show attributes of every field with this name, in order.
    std::vector<std::string> Shows(const std::string& field) const
    {
        std::vector<std::string> out;
        // The dots of the field name are escaped to match literally, and the closing quote after
        // it keeps a name from matching longer ones that start the same. Excluding ">" holds the
        // search within one element. The iterator refers to this regex, so it must outlive the
        // loop.
        std::regex re("name=\"" + std::regex_replace(field, std::regex("\\."), "\\.") + "\"[^>]*show=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(m_pdml.begin(), m_pdml.end(), re); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    }
    std::string Show(const std::string& field) const
    {
        auto all = Shows(field);
        // The placeholder makes a field that wasn't dissected appear as a plain mismatch in the
        // test output.
        return all.empty() ? std::string("(absent)") : all.front();
    }
    // The raw value (lower-case hex) of the first TLV of this type.
    std::string TlvValue(int type) const
    {
        // Relies on PDML giving a TLV's type, length and value on three consecutive lines, which
        // the single line breaks in the pattern enforce. The type is matched in decimal, so 0x0025
        // is looked up as 37.
        std::regex re("name=\"aim\\.tlv\\.value_id\"[^>]*show=\"" + std::to_string(type) +
                      "\"[^\\n]*\\n[^\\n]*aim\\.tlv\\.length[^\\n]*\\n[^\\n]*show=\"Value[^\"]*\"[^>]*value=\"([0-9a-f]*)\"");
        std::smatch m;
        return std::regex_search(m_pdml, m, re) ? m[1].str() : std::string("(absent)");
    }

private:
    std::string m_pdml;
};

class TsharkCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs.
        if (!HaveTool("tshark") || !HaveTool("text2pcap"))
            GTEST_SKIP() << "tshark or text2pcap is not installed (Debian packages tshark, wireshark-common)";
        // mkdtemp replaces the X characters in place, so this has to be a writable array. Each
        // test gets its own directory.
        char pattern[] = "/tmp/vup_tshark_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // The name is empty when SetUp skipped or couldn't create the directory, and there is
        // nothing to remove then.
        if (!m_dir.empty())
            RunCommand("rm -rf '" + m_dir + "'");
    }

    // Dissects the frames, one TCP segment each, from port 40000 to 5190.
    std::vector<Dissected> Dissect(const std::vector<Bytes>& frames)
    {
        std::ofstream dump(m_dir + "/frames.txt");
        for (const Bytes& frame : frames) {
            for (size_t i = 0; i < frame.size(); i += 16) {
                char offset[32];
                std::snprintf(offset, sizeof(offset), "%06zx ", i);
                dump << offset;
                for (size_t k = i; k < frame.size() && k < i + 16; ++k) {
                    char b[4];
                    std::snprintf(b, sizeof(b), " %02x", frame[k]);
                    dump << b;
                }
                dump << "\n";
            }
            dump << "\n";
        }
        // Flushes the dump to disk before text2pcap opens it.
        dump.close();
        RunCommand("text2pcap -q -T 40000,5190 '" + m_dir + "/frames.txt' '" + m_dir + "/frames.pcap' 2>&1");
        // The port is bound to the AIM dissector explicitly, and error output is dropped so that
        // it can't mix with the PDML.
        const std::string pdml = RunCommand("tshark -r '" + m_dir + "/frames.pcap' -d tcp.port==5190,aim -T pdml 2>/dev/null");
        std::vector<Dissected> out;
        size_t pos = 0;
        while ((pos = pdml.find("<packet>", pos)) != std::string::npos) {
            size_t end = pdml.find("</packet>", pos);
            out.emplace_back(pdml.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            // Resuming at the closing tag finds the next packet. If that tag is absent, the rest
            // is taken as one packet and the loop ends.
            pos = end == std::string::npos ? pdml.size() : end;
        }
        return out;
    }

    std::string m_dir;
};

}  // namespace

TEST_F(TsharkCheck, SessionPacketsDecodeAsSent)
{
    // Login with the MD5 TLV, checked against OpenSSL's MD5.
    const Bytes key = Ascii("3141592653");
    // The server's key reply is a two-byte length followed by the key text.
    Bytes keyFrame = Snac(0x17, 0x07, Cat({U16(static_cast<WORD>(key.size())), key}));
    CSnacAuthKeyReply keyReply;
    ASSERT_TRUE(keyReply.Unpack(keyFrame.data(), static_cast<int>(keyFrame.size())));
    const Bytes passwordDigest = OpenSslMd5(Ascii("secret"));
    CSnacMd5Login login(1, 0, Str(u"123456789"), &keyReply, passwordDigest.data());
    // The hash covers the key, the MD5 digest of the password rather than the password, and a
    // fixed string, in that order.
    const Bytes expectedHash = OpenSslMd5(Cat({key, passwordDigest, Ascii("AOL Instant Messenger (SM)")}));

    // The first constructor argument is the FLAP sequence number. The five packets take 1 to 5 in
    // the order of the frames list, which the loop below depends on.
    CSnacSetStatus away(2, 0x1111, 0x1000, 0x0001);
    CSnacPlainMessage message(3, 0x2222, 0x01020304, 0x05060708, Str(u"987654"), Str(u"Hello there"), 0);
    CSnacListAdd add(4, 0x3333, Str(u"Friends"), 0x1234, 0, 1, CTLVCol());

    // Two records of 35 bytes each, id plus 33 zero bytes, then group 1 with one command and group
    // 2 with none. Request id 0x4444 must come back in the acknowledgement.
    Bytes rates = Snac(1, 7, Cat({U16(2), U16(1), Bytes(33, 0), U16(2), Bytes(33, 0), U16(1), U16(1), U32(0x00010002),
                                  U16(2), U16(0)}), 0, 0x4444);
    CSnacRateInfo rateInfo;
    ASSERT_TRUE(rateInfo.Unpack(rates.data(), static_cast<int>(rates.size())));
    CSnacRateAck rateAck(rateInfo, 5);

    const std::vector<Bytes> frames = {PackBytes(login), PackBytes(away), PackBytes(message), PackBytes(add),
                                       PackBytes(rateAck)};
    const std::vector<Dissected> d = Dissect(frames);
    // Stops here unless each frame was dissected, since the checks below index the results by
    // frame.
    ASSERT_EQ(d.size(), frames.size());

    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(d[i].Show("aim.cmd_start"), "0x2a") << i;
        EXPECT_EQ(d[i].Show("aim.channel"), "0x02") << i;
        EXPECT_EQ(d[i].Show("aim.seqno"), std::to_string(i + 1)) << i;
        // The FLAP length excludes its own 6-byte header.
        EXPECT_EQ(d[i].Show("aim.datalen"), std::to_string(frames[i].size() - 6)) << i;
    }

    // Login.
    EXPECT_EQ(d[0].Show("aim.fnac.family"), "0x0017");
    EXPECT_EQ(d[0].Show("aim.fnac.subtype"), "0x0002");
    EXPECT_EQ(d[0].TlvValue(0x0001), LowerHex(Ascii("123456789")));
    EXPECT_EQ(d[0].TlvValue(0x0025), LowerHex(expectedHash));
    EXPECT_EQ(d[0].TlvValue(0x0003), LowerHex(Ascii("Vup Client")));
    // A four-byte big-endian number, 0x7535.
    EXPECT_EQ(d[0].TlvValue(0x0014), "00007535");

    // Set status: Away goes out as TLV 6 = 10 00 00 01.
    EXPECT_EQ(d[1].Show("aim.fnac.family"), "0x0001");
    EXPECT_EQ(d[1].Show("aim.fnac.subtype"), "0x001e");
    EXPECT_EQ(d[1].Show("aim.fnac.id"), "0x00001111");
    EXPECT_EQ(d[1].TlvValue(0x0006), "10000001");
    EXPECT_EQ(d[1].Show("aim.dcinfo.type"), "0x04");
    EXPECT_EQ(d[1].Show("aim.dcinfo.proto_version"), "11");
    EXPECT_EQ(d[1].Show("aim.dcinfo.auth_cookie"), "4a:75:58:21");

    // Channel-1 message.
    EXPECT_EQ(d[2].Show("aim.fnac.family"), "0x0004");
    EXPECT_EQ(d[2].Show("aim.fnac.subtype"), "0x0006");
    EXPECT_EQ(d[2].Show("aim_messaging.channelid"), "0x0001");
    EXPECT_EQ(d[2].Show("aim.buddyname"), "987654");
    EXPECT_EQ(d[2].Show("aim.messageblock.charset"), "0x0000");
    // The block length takes in 4 bytes ahead of the text and 12 for the text, one more than the
    // 11 characters of "Hello there".
    EXPECT_EQ(d[2].Show("aim.messageblock.length"), std::to_string(4 + 12));
    EXPECT_NE(d[2].Show("aim.messageblock.message").find("Hello there"), std::string::npos);

    // Server-side list add.
    EXPECT_EQ(d[3].Show("aim.fnac.family"), "0x0013");
    EXPECT_EQ(d[3].Show("aim.fnac.subtype"), "0x0008");
    EXPECT_EQ(d[3].Show("aim_ssi.fnac.buddyname"), "Friends");
    EXPECT_EQ(d[3].Show("aim_ssi.fnac.gid"), "0x1234");
    EXPECT_EQ(d[3].Show("aim_ssi.fnac.bid"), "0x0000");
    EXPECT_EQ(d[3].Show("aim_ssi.fnac.type"), "0x0001");
    // The empty TLV collection passed to the constructor still produces a length field, with value
    // 0.
    EXPECT_EQ(d[3].Show("aim_ssi.fnac.tlvlen"), "0x0000");

    // Rate acknowledgement: the group class ids, under the reply's request id.
    EXPECT_EQ(d[4].Show("aim.fnac.subtype"), "0x0008");
    EXPECT_EQ(d[4].Show("aim.fnac.id"), "0x00004444");
    // The class field occurs once per group, so all occurrences are compared, in order.
    EXPECT_EQ(d[4].Shows("aim_generic.rateinfoack.class"), (std::vector<std::string>{"0x0001", "0x0002"}));
}
