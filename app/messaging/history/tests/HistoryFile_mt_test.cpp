#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "CHistoryFile.h"

// The writer (the contact-list control's thread) appends while the GUI
// thread reads and deletes: every read sees a whole file or none at all.
TEST(HistoryFileThreads, ReadersAndDeleteNeverSeeAHalfWrittenFile)
{
    char pattern[] = "/tmp/history-mt.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    CJuxString path((dir + "/Vup_a_b.jhx").c_str(), 65001);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};

    // Another contact's file is written at the same time: each file has its
    // own lock, and the writers close each other's open files.
    CJuxString other((dir + "/Vup_a_c.jhx").c_str(), 65001);
    std::thread writer([&] {
        for (int i = 0; i < 400; ++i) {
            if (CHistoryFile::Append(path, CJuxString(u"b"), CJuxString(u"B"), 1, 0,
                                     CJuxString(std::string(i % 50 + 1, 'x').c_str(), 65001)) != HistoryOk)
                ++failures;
        }
        done = true;
    });
    std::thread otherWriter([&] {
        for (int i = 0; i < 400; ++i) {
            if (CHistoryFile::Append(other, CJuxString(u"c"), CJuxString(u"C"), 1, 0,
                                     CJuxString(std::string(i % 7 == 0 ? 70000 : 5, 'y').c_str(), 65001)) != HistoryOk)
                ++failures;
        }
    });
    int reads = 0, deletes = 0;
    while (!done) {
        std::vector<HistoryRecord> records;
        int result = CHistoryFile::Read(path, reads % 3 == 0 ? 5 : -1, records);
        EXPECT_TRUE(result == HistoryOk || result == HistoryCannotOpen) << result;
        if (reads % 3 != 0) {
            for (size_t i = 0; i < records.size(); ++i)
                EXPECT_EQ(records[i].number, i + 1);
        }
        if (++reads % 25 == 0 && CHistoryFile::Delete(path))
            ++deletes;
    }
    writer.join();
    otherWriter.join();
    EXPECT_EQ(failures, 0);
    int records = 0, messages = 0;
    EXPECT_EQ(CHistoryFile::Count(other, records, messages), HistoryOk);
    EXPECT_EQ(messages, 400);
    CHistoryFile::CloseWriter();
    EXPECT_GT(reads, 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}
