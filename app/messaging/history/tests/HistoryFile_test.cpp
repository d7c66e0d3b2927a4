#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CHistoryFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

CJuxString Text(const std::string& utf8) { return CJuxString(utf8.c_str(), 65001); }

// Reads the file the way another program would, from the byte layout alone.
struct Decoded {
    bool ok = false;
    unsigned version = 0, total = 0, count = 0, last = 0, flags = 0;
    std::string account, alias;
    struct Record {
        unsigned number, time, direction, mid, tail;
        std::string text;
        bool continued;
    };
    std::vector<Record> records;
};

Decoded Decode(const Bytes& b)
{
    Decoded d;
    size_t at = 0;
    auto need = [&](size_t n) { return at + n <= b.size(); };
    auto u16 = [&] { at += 2; return unsigned(b[at - 2]) << 8 | b[at - 1]; };
    auto u32 = [&] {
        at += 4;
        return unsigned(b[at - 4]) << 24 | unsigned(b[at - 3]) << 16 | unsigned(b[at - 2]) << 8 | b[at - 1];
    };
    if (!need(44) || b[0] != 'J' || b[1] != 'H' || b[2] != 'X')
        return d;
    d.version = b[3];
    at = 4;
    d.total = u32();
    for (size_t i = 8; i < 34; ++i)
        if (b[i] != 0)
            return d;
    at = 34;
    d.count = u32();
    d.last = u32();
    d.flags = u16();
    for (std::string* name : {&d.account, &d.alias}) {
        if (!need(2))
            return d;
        unsigned n = u16();
        if (n == 0 || !need(n) || b[at + n - 1] != 0)
            return d;
        name->assign(b.begin() + at, b.begin() + at + n - 1);
        at += n;
    }
    size_t recordsStart = at;
    for (unsigned i = 0; i < d.count; ++i) {
        if (!need(6) || u16() != 1)
            return d;
        unsigned length = u32();
        if (!need(length) || length < 27)
            return d;
        Decoded::Record r{};
        if (u16() != 1 || u16() != 4)
            return d;
        r.number = u32();
        if (u16() != 2 || u16() != 4)
            return d;
        r.time = u32();
        if (u16() != 3 || u16() != 3)
            return d;
        r.direction = b[at];
        r.mid = b[at + 1];
        r.tail = b[at + 2];
        at += 3;
        if (u16() != 4)
            return d;
        unsigned k = u16();
        r.continued = k + 27 < length;
        if ((k != length - 27 && k != length - 31) || !need(r.continued ? k + 4 : k))
            return d;
        r.text.assign(b.begin() + at, b.begin() + at + k);
        at += k;
        if (r.continued && (u16() != 5 || u16() != 0))
            return d;
        d.records.push_back(r);
    }
    d.ok = at - recordsStart == d.total;
    return d;
}

class HistoryFile : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/history-file.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/Vup_alice_bob.jhx";
        wpath = Text(path);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    int Append(const std::string& text, int direction = 0, unsigned time = 1600000000)
    {
        return CHistoryFile::Append(wpath, CJuxString(u"bob"), CJuxString(u"Bob"), time, direction, Text(text));
    }
    std::vector<HistoryRecord> Read(int last = -1, int* result = nullptr)
    {
        std::vector<HistoryRecord> records;
        int code = CHistoryFile::Read(wpath, last, records);
        if (result)
            *result = code;
        else
            EXPECT_EQ(code, HistoryOk);
        return records;
    }

    std::string dir, path;
    CJuxString wpath;
};

}  // namespace

TEST_F(HistoryFile, FirstRecordHasTheGoldenBytes)
{
    ASSERT_EQ(Append("hi \xD0\xB6", 1), HistoryOk);
    Bytes expected = {
        'J', 'H', 'X', 1, 0, 0, 0, 38,                         // magic, version, total = 6 + 32
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                          // reserved 1 + 4 + 4 + 1
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // reserved 16
        0, 0, 0, 1, 0, 0, 0, 1, 0, 1,                          // count, last number, flags
        0, 4, 'b', 'o', 'b', 0, 0, 4, 'B', 'o', 'b', 0,        // account name, alias
        0, 1, 0, 0, 0, 32,                                     // record: 1, L
        0, 1, 0, 4, 0, 0, 0, 1,                                // number 1
        0, 2, 0, 4, 0x5F, 0x5E, 0x10, 0x00,                    // time 1600000000
        0, 3, 0, 3, 1, 0, 1,                                   // sent
        0, 4, 0, 5, 'h', 'i', ' ', 0xD0, 0xB6,                 // text
    };
    Bytes file = ReadBytes(path);
    EXPECT_EQ(file, expected);

    ASSERT_EQ(Append("second", 0, 7), HistoryOk);
    Decoded d = Decode(ReadBytes(path));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.version, 1u);
    EXPECT_EQ(d.count, 2u);
    EXPECT_EQ(d.last, 2u);
    EXPECT_EQ(d.flags, 1u);
    EXPECT_EQ(d.account, "bob");
    EXPECT_EQ(d.alias, "Bob");
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[1].number, 2u);
    EXPECT_EQ(d.records[1].time, 7u);
    EXPECT_EQ(d.records[1].direction, 0u);
    EXPECT_EQ(d.records[1].mid, 0u);
    EXPECT_EQ(d.records[1].tail, 1u);
    EXPECT_EQ(d.records[1].text, "second");
    // The header is private to the user.
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A file that cannot be appended to is renamed aside, byte for byte; the
// records that read whole from its start go on in a new file in its place,
// once and in order, and the message follows them. A long text whose later
// record is lost is never carried or read as if it were whole: it ends with
// the cut mark.
TEST_F(HistoryFile, DamagedFilesAreMovedAsideWithTheirWholeRecordsCarried)
{
    ASSERT_EQ(Append("one"), HistoryOk);
    ASSERT_EQ(Append(std::string(70000, 'L')), HistoryOk);  // two records
    Bytes good = ReadBytes(path);
    const size_t firstRecord = 44 + 6 + 6;
    const size_t longRecordEnd = firstRecord + 6 + 30 + 6 + 27 + 65535;
    const size_t cut = 65535 + std::string(HistoryCutEndMark).size();
    auto with = [&](size_t offset, Bytes patch) {
        Bytes b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<long>(offset));
        return b;
    };
    struct {
        const char* what;
        Bytes bytes;
        int read;                  // what a reader says of the damaged file
        std::vector<size_t> kept;  // lengths of the texts the new file starts with
    } cases[] = {
        {"header cut at 20 bytes", Bytes(good.begin(), good.begin() + 20), HistoryShort, {}},
        {"name cut", Bytes(good.begin(), good.begin() + 47), HistoryShort, {}},
        {"name length 0xFFFF", with(44, {0xFF, 0xFF}), HistoryShort, {}},
        {"count 0xFFFFFFFF", with(34, {0xFF, 0xFF, 0xFF, 0xFF}), HistoryIoFailed, {3, 70000}},
        {"huge record length", with(firstRecord + 2, {0x7F, 0, 0, 0}), HistoryIoFailed, {}},
        // The long text's first record reads whole; the rest of it is lost.
        {"last record cut", Bytes(good.begin(), good.end() - 3), HistoryIoFailed, {3, cut}},
        {"last record gone", Bytes(good.begin(), good.begin() + static_cast<long>(longRecordEnd)), HistoryIoFailed,
         {3, cut}},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        std::vector<HistoryRecord> records;
        EXPECT_EQ(CHistoryFile::Read(wpath, -1, records), c.read) << c.what;
        std::vector<size_t> read;
        for (const HistoryRecord& r : records)
            read.push_back(r.text.size());
        EXPECT_EQ(read, c.kept) << c.what;
        CHistoryFile::MovedAside aside;
        ASSERT_EQ(CHistoryFile::Append(wpath, CJuxString(u"bob"), CJuxString(u"Bob"), 5, 1, Text("more"), &aside),
                  HistoryOk)
            << c.what;
        EXPECT_EQ(ReadBytes(path + ".bad"), c.bytes) << c.what;
        EXPECT_EQ(aside.path, Text(path + ".bad")) << c.what;
        EXPECT_EQ(aside.keptMessages, static_cast<int>(c.kept.size())) << c.what;
        std::vector<size_t> texts;
        for (const HistoryRecord& r : Read())
            texts.push_back(r.text.size());
        std::vector<size_t> expected = c.kept;
        expected.push_back(4);
        EXPECT_EQ(texts, expected) << c.what;
        if (!c.kept.empty() && c.kept.back() == cut) {
            const std::string text = Read()[1].text;
            EXPECT_EQ(text.find_first_not_of('L'), 65535u) << c.what;
            EXPECT_EQ(text.substr(65535), HistoryCutEndMark) << c.what;
        }
        EXPECT_EQ(Read().back().text, "more") << c.what;
        EXPECT_TRUE(Decode(ReadBytes(path)).ok) << c.what;
        // The next message goes on in the new file, with nothing more to tell.
        aside = {};
        ASSERT_EQ(CHistoryFile::Append(wpath, CJuxString(u"bob"), CJuxString(u"Bob"), 6, 0, Text("next"), &aside),
                  HistoryOk);
        EXPECT_EQ(aside.path.GetLength(), 0) << c.what;
        EXPECT_EQ(Read().size(), expected.size() + 1) << c.what;
        ::unlink((path + ".bad").c_str());
    }
    // An earlier damaged copy is never replaced: the next one takes a free name.
    WriteBytes(path + ".bad", {1, 2, 3});
    WriteBytes(path, cases[0].bytes);
    CHistoryFile::MovedAside aside;
    ASSERT_EQ(CHistoryFile::Append(wpath, CJuxString(u"bob"), CJuxString(u"Bob"), 5, 1, Text("x"), &aside), HistoryOk);
    EXPECT_EQ(aside.path, Text(path + ".bad2"));
    EXPECT_EQ(ReadBytes(path + ".bad"), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadBytes(path + ".bad2"), cases[0].bytes);
    std::vector<HistoryRecord> records;
    EXPECT_EQ(CHistoryFile::Read(Text(dir + "/missing.jhx"), -1, records), HistoryCannotOpen);
}

// A file of another version is no damage: every reader and the writer say
// so and leave it byte for byte.
TEST_F(HistoryFile, AnotherVersionIsLeftAsItIs)
{
    ASSERT_EQ(Append("one"), HistoryOk);
    Bytes other = ReadBytes(path);
    other[3] = 2;
    WriteBytes(path, other);
    EXPECT_TRUE(CHistoryFile::IsOtherVersion(wpath));
    std::vector<HistoryRecord> records;
    EXPECT_EQ(CHistoryFile::Read(wpath, -1, records), HistoryBadVersion);
    EXPECT_EQ(CHistoryFile::ReadRange(wpath, 0, 5, records), HistoryBadVersion);
    EXPECT_TRUE(records.empty());
    CHistoryFile::MovedAside aside;
    EXPECT_EQ(CHistoryFile::Append(wpath, CJuxString(u"bob"), CJuxString(u"Bob"), 5, 1, Text("x"), &aside),
              HistoryBadVersion);
    EXPECT_EQ(aside.path.GetLength(), 0);
    EXPECT_EQ(ReadBytes(path), other);
    EXPECT_FALSE(std::ifstream(path + ".bad").good());
    EXPECT_FALSE(CHistoryFile::IsOtherVersion(Text(dir + "/missing.jhx")));
}

TEST_F(HistoryFile, ATruncatedLastRecordKeepsTheOnesBeforeIt)
{
    for (const char* text : {"a", "b", "c"})
        ASSERT_EQ(Append(text), HistoryOk);
    Bytes full = ReadBytes(path);
    for (size_t cut : {1u, 5u, 20u}) {
        WriteBytes(path, Bytes(full.begin(), full.end() - static_cast<long>(cut)));
        int result = 0;
        std::vector<HistoryRecord> records = Read(-1, &result);
        EXPECT_EQ(result, HistoryIoFailed);
        ASSERT_EQ(records.size(), 2u) << cut;
        EXPECT_EQ(records[1].text, "b");
        // The newest message is the newest that reads whole.
        records = Read(1, &result);
        EXPECT_EQ(result, HistoryIoFailed);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "b");
    }
}

TEST_F(HistoryFile, RecordsWithDamagedFieldsEndTheList)
{
    ASSERT_EQ(Append("a"), HistoryOk);
    ASSERT_EQ(Append("b"), HistoryOk);
    Bytes good = ReadBytes(path);
    size_t second = good.size() - (6 + 28);
    struct {
        const char* what;
        size_t offset;
        unsigned char value;
    } cases[] = {
        {"no TLV 2", second + 6 + 8, 9},           // type 2 becomes 9
        {"TLV longer than the record", second + 6 + 8 + 3, 0xFF},
        {"record length past the end", second + 2, 0x7F},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        bad[c.offset] = c.value;
        WriteBytes(path, bad);
        int result = 0;
        std::vector<HistoryRecord> records = Read(-1, &result);
        EXPECT_EQ(result, HistoryIoFailed) << c.what;
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].text, "a");
    }
    // Records that do not end where the header's total says: the file is
    // damaged even though each record reads.
    for (int delta : {-1, 1}) {
        Bytes wrongTotal = good;
        wrongTotal[7] = static_cast<unsigned char>(wrongTotal[7] + delta);
        WriteBytes(path, wrongTotal);
        int result = 0;
        EXPECT_EQ(Read(-1, &result).size(), 2u);
        EXPECT_EQ(result, HistoryIoFailed) << delta;
    }
    // A count far beyond the records does not make the reader allocate for it.
    Bytes huge = good;
    huge[34] = huge[35] = huge[36] = huge[37] = 0xFF;
    WriteBytes(path, huge);
    int result = 0;
    EXPECT_EQ(Read(-1, &result).size(), 2u);
    EXPECT_EQ(result, HistoryIoFailed);
}

TEST_F(HistoryFile, LastRecordsTakeTheNewestInOrder)
{
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(Append("m" + std::to_string(i)), HistoryOk);
    struct {
        int last;
        std::vector<std::string> texts;
    } cases[] = {{0, {}}, {2, {"m4", "m5"}}, {5, {"m1", "m2", "m3", "m4", "m5"}}, {9, {"m1", "m2", "m3", "m4", "m5"}},
                 {-1, {"m1", "m2", "m3", "m4", "m5"}}};
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        for (const HistoryRecord& r : Read(c.last))
            texts.push_back(r.text);
        EXPECT_EQ(texts, c.texts) << c.last;
    }
    EXPECT_EQ(Read(1)[0].number, 5u);
}

// Texts over one record's 65535 bytes take a run of records split on
// character boundaries; they read back whole, and a reader that knows no
// continuation sees the pieces in order.
TEST_F(HistoryFile, LongTextsAreKeptWholeInContinuationRecords)
{
    std::string cyrillic;
    for (int i = 0; i < 40000; ++i)
        cyrillic += "\xD0\xB6";  // 2 bytes each: 65535 falls inside a character
    std::string emoji;
    for (int i = 0; i < 40000; ++i)
        emoji += "\xF0\x9F\x98\x80";  // a surrogate pair, 4 bytes: three records
    ASSERT_EQ(Append(cyrillic), HistoryOk);
    ASSERT_EQ(Append(emoji), HistoryOk);
    ASSERT_EQ(Append("short"), HistoryOk);
    std::vector<HistoryRecord> records = Read();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, cyrillic);
    EXPECT_EQ(records[1].text, emoji);
    EXPECT_EQ(records[1].number, 3u);
    EXPECT_EQ(records[2].number, 6u);

    Decoded d = Decode(ReadBytes(path));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.records.size(), 6u);
    std::vector<size_t> sizes;
    std::vector<bool> continued;
    for (const auto& r : d.records) {
        sizes.push_back(r.text.size());
        continued.push_back(r.continued);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{65534, 80000 - 65534, 65532, 65532, 160000 - 2 * 65532, 5}));
    EXPECT_EQ(continued, (std::vector<bool>{false, true, false, true, true, false}));
    EXPECT_EQ(d.records[0].text + d.records[1].text, cyrillic);

    // The newest messages are whole messages, however many records they take.
    records = Read(2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, emoji);
    EXPECT_EQ(records[1].text, "short");
}

// Messages are numbered apart from records: a long text's run of records is
// one message, and every message comes back once, in order.
TEST_F(HistoryFile, RangesAndCountsAreInMessages)
{
    std::string longText(70000, 'x');  // two records
    ASSERT_EQ(Append("m0"), HistoryOk);
    ASSERT_EQ(Append(longText), HistoryOk);  // records 1 and 2
    ASSERT_EQ(Append("m2"), HistoryOk);
    ASSERT_EQ(Append("m3"), HistoryOk);
    struct {
        int first, count;
        std::vector<std::string> texts;
    } cases[] = {{0, 1, {"m0"}},  {0, 2, {"m0", longText}}, {1, 1, {longText}},       {2, 1, {"m2"}},
                 {3, 1, {"m3"}},  {2, 9, {"m2", "m3"}},     {4, 3, {}},               {0, 0, {}},
                 {-1, 3, {}},     {0, 4, {"m0", longText, "m2", "m3"}}};
    for (const auto& c : cases) {
        std::vector<HistoryRecord> records;
        EXPECT_EQ(CHistoryFile::ReadRange(Text(path), c.first, c.count, records), HistoryOk);
        std::vector<std::string> texts;
        for (const HistoryRecord& r : records)
            texts.push_back(r.text);
        EXPECT_EQ(texts, c.texts) << c.first << "+" << c.count;
    }
    int records = 0, messages = 0;
    EXPECT_EQ(CHistoryFile::Count(Text(path), records, messages), HistoryOk);
    EXPECT_EQ(records, 5);
    EXPECT_EQ(messages, 4);
    std::vector<HistoryRecord> last;
    int first = -1;
    EXPECT_EQ(CHistoryFile::Read(Text(path), 3, last, nullptr, &first), HistoryOk);
    EXPECT_EQ(first, 1);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].text, longText);
    // Appends after the file was indexed are found too.
    ASSERT_EQ(Append("m4"), HistoryOk);
    std::vector<HistoryRecord> added;
    EXPECT_EQ(CHistoryFile::ReadRange(Text(path), 4, 1, added), HistoryOk);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].text, "m4");
    std::vector<HistoryRecord> none;
    EXPECT_EQ(CHistoryFile::ReadRange(Text(path + "-missing"), 0, 3, none), HistoryCannotOpen);
    EXPECT_EQ(CHistoryFile::Count(Text(path + "-missing"), records, messages), HistoryCannotOpen);
    EXPECT_EQ(records + messages, 0);
}

// A tail that no header counts (a process that died between writing a record
// and its header) is overwritten by the next record.
TEST_F(HistoryFile, AnUncountedTailIsReplacedByTheNextRecord)
{
    ASSERT_EQ(Append("kept"), HistoryOk);
    Bytes counted = ReadBytes(path);
    for (Bytes tail : {Bytes{0, 1, 0, 0, 0, 40, 0, 1}, Bytes(300, 0xAB)}) {
        Bytes damaged = counted;
        damaged.insert(damaged.end(), tail.begin(), tail.end());
        WriteBytes(path, damaged);
        EXPECT_EQ(Read().size(), 1u);
        ASSERT_EQ(Append("next"), HistoryOk);
        Decoded d = Decode(ReadBytes(path));
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.records.size(), 2u);
        EXPECT_EQ(d.records[1].text, "next");
        EXPECT_EQ(ReadBytes(path).size(), counted.size() + 6 + 31);
        WriteBytes(path, counted);
    }
}

// A write that fails half-way (the file-size limit here) is cut back off and
// the header keeps its count.
TEST_F(HistoryFile, AFailedAppendLeavesTheFileAsItWas)
{
    ASSERT_EQ(Append("before"), HistoryOk);
    Bytes before = ReadBytes(path);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{before.size() + 10, before.size() + 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(Append(std::string(200, 'x')) == HistoryIoFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_EQ(Append("after"), HistoryOk);
    EXPECT_EQ(Read().back().number, 2u);
}

// A writer killed at random moments: every record it reported written is in
// the file, the file reads without error, and appending goes on.
TEST_F(HistoryFile, KillDuringAppendsKeepsEveryReportedRecord)
{
    unsigned reported = 0;
    for (int round = 0; round < 4; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            for (unsigned n = reported + 1;; ++n) {
                if (Append("message " + std::to_string(n) + std::string(n % 97, '.')) != HistoryOk)
                    _exit(1);
                if (write(pipeEnds[1], &n, sizeof n) != sizeof n)
                    _exit(2);
            }
        }
        close(pipeEnds[1]);
        unsigned n = 0;
        unsigned wanted = reported + 40 + static_cast<unsigned>(round) * 53;
        while (n < wanted && read(pipeEnds[0], &n, sizeof n) == sizeof n) {
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";
        while (read(pipeEnds[0], &n, sizeof n) == sizeof n) {
        }
        close(pipeEnds[0]);
        reported = n;

        std::vector<HistoryRecord> records = Read();
        ASSERT_GE(records.size(), reported);
        for (unsigned i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].number, i + 1);
            EXPECT_EQ(records[i].text, "message " + std::to_string(i + 1) + std::string((i + 1) % 97, '.'));
        }
        reported = static_cast<unsigned>(records.size());
    }
    EXPECT_TRUE(Decode(ReadBytes(path)).ok);
    ASSERT_EQ(Append("after"), HistoryOk);
    EXPECT_EQ(Read().back().number, reported + 1);
}

TEST_F(HistoryFile, DeleteSaysWhetherTheFileWentAway)
{
    ASSERT_EQ(Append("x"), HistoryOk);
    EXPECT_TRUE(CHistoryFile::Delete(wpath));
    EXPECT_FALSE(CHistoryFile::Delete(wpath));
    int result = 0;
    Read(-1, &result);
    EXPECT_EQ(result, HistoryCannotOpen);
}

// The writer keeps the last file open between appends; a file that changed
// size behind it, or was deleted, is read again.
TEST_F(HistoryFile, TheOpenWriterNoticesChangesBehindIt)
{
    ASSERT_EQ(Append("a"), HistoryOk);
    ASSERT_EQ(Append("b"), HistoryOk);
    Bytes full = ReadBytes(path);
    WriteBytes(path, Bytes(full.begin(), full.end() - 3));
    CHistoryFile::MovedAside aside;
    ASSERT_EQ(CHistoryFile::Append(wpath, CJuxString(u"bob"), CJuxString(u"Bob"), 1, 0, Text("c"), &aside), HistoryOk);
    EXPECT_EQ(aside.path, Text(path + ".bad"));
    WriteBytes(path, full);
    ASSERT_EQ(Append("c"), HistoryOk);
    EXPECT_TRUE(CHistoryFile::Delete(wpath));
    ASSERT_EQ(Append("fresh"), HistoryOk);
    std::vector<HistoryRecord> records = Read();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 1u);
    // Another contact's file in between closes the first one.
    CJuxString other = Text(dir + "/Vup_alice_carol.jhx");
    ASSERT_EQ(CHistoryFile::Append(other, CJuxString(u"carol"), CJuxString(u"C"), 1, 0, CJuxString(u"x")), HistoryOk);
    ASSERT_EQ(Append("again"), HistoryOk);
    EXPECT_EQ(Read().size(), 2u);
    CHistoryFile::CloseWriter();
}

// Name fields from elsewhere (a 0 byte inside the stated length, or none at
// the end) are kept as they are, so records still go where the header says.
TEST_F(HistoryFile, OddNameFieldsKeepTheirStoredLength)
{
    ASSERT_EQ(Append("a"), HistoryOk);
    Bytes good = ReadBytes(path);
    for (Bytes name : {Bytes{'b', 'o', 0, 'b'}, Bytes{'b', 'o', 'b'}, Bytes{}}) {
        Bytes odd(good.begin(), good.begin() + 44);
        odd.push_back(0);
        odd.push_back(static_cast<unsigned char>(name.size()));
        odd.insert(odd.end(), name.begin(), name.end());
        odd.insert(odd.end(), good.begin() + 50, good.end());  // alias and the record
        WriteBytes(path, odd);
        ASSERT_EQ(Read().size(), 1u);
        ASSERT_EQ(Append("b"), HistoryOk);
        std::vector<HistoryRecord> records = Read();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].text, "b");
        Bytes after = ReadBytes(path);
        EXPECT_EQ(Bytes(after.begin() + 44, after.begin() + 46 + static_cast<long>(name.size())),
                  Bytes(odd.begin() + 44, odd.begin() + 46 + static_cast<long>(name.size())));
    }
}

// More files than are kept in memory at once: each still reads and grows
// right after the others pushed it out.
TEST_F(HistoryFile, ManyFilesInTurn)
{
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            CJuxString file = Text(dir + "/f" + std::to_string(i) + ".jhx");
            ASSERT_EQ(CHistoryFile::Append(file, CJuxString(u"b"), CJuxString(u"B"), 1, 0,
                                           Text(std::to_string(round))),
                      HistoryOk);
        }
    }
    for (int i = 0; i < 40; ++i) {
        std::vector<HistoryRecord> records;
        ASSERT_EQ(CHistoryFile::Read(Text(dir + "/f" + std::to_string(i) + ".jhx"), -1, records), HistoryOk);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].number, 2u);
    }
}
