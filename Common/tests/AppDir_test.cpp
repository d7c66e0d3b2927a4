/*
 * Checks that GetAppDir gives the running executable's folder with its trailing slash, against the
 * path Linux reports.
 */
#include "AppDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

TEST(AppDir, IsTheExecutablesFolderWithTrailingSlash)
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    // readlink writes no terminating zero, so the length comes from n.
    std::string expected(exe, static_cast<size_t>(n));
    expected.resize(expected.rfind('/') + 1);

    CJuxString dir = GetAppDir();
    unsigned char* bytes = dir.GetBuffer(65001);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes)), expected);
    dir.FreeBuffer(bytes);
}
