/*
 * Exercises the Win32-style file calls against a real folder on disk and checks the results from
 * the other side, through std::filesystem, streams and stat. The fixture gives each test its own
 * root; one helper forms the host path and another the same path with '\' for the calls under
 * test. A test seeds files with the text helpers, acts through the calls and reads the disk back.
 * Failures are judged by GetLastError, so it is often cleared or preset before a call and read
 * before another call can change it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Copies one byte into one UTF-16 unit without decoding UTF-8, so it holds for ASCII alone. That
// is why the round-trip test spells its Cyrillic name as a UTF-16 literal instead of passing it
// through here.
std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::string Narrow(const std::u16string& ascii)
{
    return std::string(ascii.begin(), ascii.end());
}

// A fresh folder per test.
class FilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so it needs a writable string, and m_root is
        // taken only once the name is final. If it fails, the fatal assertion keeps the test body
        // from running.
        std::string pattern = (std::filesystem::temp_directory_path() / "jux-kernel-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Removing entries needs write and search rights on their folder, so the root gets them
        // back first. The error_code overloads keep a failed cleanup from throwing.
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
    // The same path written the device's way, with '\'.
    std::u16string DevicePath(const std::string& relative) const
    {
        // The root is converted too: with m_root "/tmp/r", "sub" becomes "\tmp\r\sub". A '\'
        // already in the argument passes through, and an empty argument leaves a trailing '\' to
        // which the find test appends its pattern.
        std::string path = Path(relative);
        for (char& c : path) {
            if (c == '/')
                c = '\\';
        }
        return Wide(path);
    }

    void WriteText(const std::string& relative, const std::string& text) const
    {
        // The temporary stream dies at the end of the statement, so the text is flushed and the
        // file closed before the next call opens it.
        std::ofstream(Path(relative), std::ios::binary) << text;
    }
    std::string ReadText(const std::string& relative) const
    {
        // A file that cannot be opened reads as an empty string, just like an empty file, so the
        // disposition test also asks Exists.
        std::ifstream in(Path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }

    HANDLE Open(const std::string& relative, DWORD access, DWORD share, DWORD disposition) const
    {
        return CreateFile(DevicePath(relative).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    }

    std::string m_root;
};

}  // namespace

TEST_F(FilesTest, RoundTripThroughDevicePaths)
{
    ASSERT_TRUE(CreateDirectory(DevicePath("sub").c_str(), nullptr));
    const std::u16string name = DevicePath("sub") + u"\\\u041F\u0440\u0438\u0432\u0435\u0442.txt";
    HANDLE file = CreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr));
    EXPECT_EQ(11u, written);
    ASSERT_TRUE(FlushFileBuffers(file));

    EXPECT_EQ(11u, GetFileSize(file, nullptr));
    char buffer[32] = {};
    DWORD read = 0;
    // Offset 6 skips "hello ", leaving 5 of the 11 bytes. The read asks for 32, gets those 5 and
    // leaves the pointer at the end for the empty read that follows.
    EXPECT_EQ(6u, SetFilePointer(file, 6, nullptr, FILE_BEGIN));
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ("world", std::string(buffer, read));
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(0u, read) << "end of file reads nothing and succeeds";

    // 11 - 2 = 9, then one further gives 10. Passing a high half makes the distance 64-bit, and it
    // must come back as 0 for so small an offset.
    EXPECT_EQ(9u, SetFilePointer(file, -2, nullptr, FILE_END));
    LONG high = 0;
    EXPECT_EQ(10u, SetFilePointer(file, 1, &high, FILE_CURRENT));
    EXPECT_EQ(0, high);
    // From 10, moving back 20 would land at -10. INVALID_SET_FILE_POINTER can also be the low half
    // of a valid large offset, so the last error is what settles that the call failed.
    SetLastError(0);
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file, -20, nullptr, FILE_CURRENT));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());

    // SetEndOfFile cuts at the current pointer, so seeking to 5 first is what leaves "hello".
    EXPECT_EQ(5u, SetFilePointer(file, 5, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    DWORD sizeHigh = 1;
    EXPECT_EQ(5u, GetFileSize(file, &sizeHigh));
    EXPECT_EQ(0u, sizeHigh);
    ASSERT_TRUE(CloseHandle(file));

    // The name reaches the disk as UTF-8 with '/' separators.
    EXPECT_EQ("hello", ReadText("sub/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"));
    struct stat info {};
    ASSERT_EQ(0, stat(Path("sub/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
}

TEST_F(FilesTest, CreationDispositions)
{
    // One row per disposition and prior state; with exists set, the file starts out holding "old".
    // The error is compared on success too, since CREATE_ALWAYS and OPEN_ALWAYS on an existing
    // file succeed and still report ERROR_ALREADY_EXISTS. In contentAfter, null means no file may
    // be left behind, while "" means an empty one must be.
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char* contentAfter;
    };
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
        const std::string name = "file" + std::to_string(index++);
        if (c.exists)
            WriteText(name, "old");
        // No row expects this value, so the rows with ERROR_SUCCESS also prove that a plain
        // success resets the last error.
        SetLastError(12345);
        HANDLE file = Open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(c.opens, file != INVALID_HANDLE_VALUE);
        EXPECT_EQ(c.error, GetLastError());
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        EXPECT_EQ(c.contentAfter != nullptr, Exists(name));
        if (c.contentAfter) {
            EXPECT_EQ(c.contentAfter, ReadText(name));
        }
    }

    // A missing parent folder reports ERROR_PATH_NOT_FOUND, unlike the missing last component in
    // the table, even for a disposition that creates files.
    SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open("missing/file", GENERIC_WRITE, 0, CREATE_ALWAYS));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
    ASSERT_TRUE(CreateDirectory(DevicePath("folder").c_str(), nullptr));
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open("folder", GENERIC_READ, 0, OPEN_EXISTING));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

TEST_F(FilesTest, ShareModesAndAccess)
{
    WriteText("shared", "keep me");
    HANDLE reader = Open("shared", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    HANDLE second = Open("shared", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(INVALID_HANDLE_VALUE, second) << "readers that share reading";
    SetLastError(0);
    // The newcomer shares everything, but the two open handles allow only other readers, so their
    // terms refuse it. The check has to come before the truncation that CREATE_ALWAYS asks for.
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open("shared", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_EQ("keep me", ReadText("shared")) << "a refused create must not truncate";

    // Preset to a non-zero count to show that a refused write stores 0.
    DWORD written = 5;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_EQ(0u, written);

    CloseHandle(reader);
    CloseHandle(second);
    HANDLE exclusive = Open("shared", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_NE(INVALID_HANDLE_VALUE, exclusive);
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open("shared", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    CloseHandle(exclusive);

    char byte;
    DWORD read;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(exclusive, &byte, 1, &read, nullptr)) << "closed handle";
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(FilesTest, FindListsMatchesSortedByName)
{
    for (const char* name : {"b.txt", "a.txt", "c.log", "ab.txt", "B.txt", "noext"})
        WriteText(name, "12345");
    ASSERT_TRUE(CreateDirectory(DevicePath("sub").c_str(), nullptr));

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Expected names are in byte order: 'B' sorts before 'a', and "a.txt" before "ab.txt" because
    // '.' is below 'b'. "*.*" also matches names without a dot, such as noext, while '?' stands
    // for exactly one character and so leaves out ab.txt. The entries "." and ".." are not
    // reported.
    const Case cases[] = {
        {"*.txt", {"B.txt", "a.txt", "ab.txt", "b.txt"}},
        {"?.txt", {"B.txt", "a.txt", "b.txt"}},
        {"a*", {"a.txt", "ab.txt"}},
        {"*", {"B.txt", "a.txt", "ab.txt", "b.txt", "c.log", "noext", "sub"}},
        {"*.*", {"B.txt", "a.txt", "ab.txt", "b.txt", "c.log", "noext", "sub"}},
        {"c.log", {"c.log"}},
        {"*t", {"B.txt", "a.txt", "ab.txt", "b.txt", "noext"}},
        {"none*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        WIN32_FIND_DATA data;
        SetLastError(0);
        HANDLE find = FindFirstFile((DevicePath("") + Wide(c.pattern)).c_str(), &data);
        std::vector<std::string> found;
        if (find != INVALID_HANDLE_VALUE) {
            do {
                found.push_back(Narrow(data.cFileName));
                const bool folder = found.back() == "sub";
                EXPECT_EQ(folder, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
                EXPECT_EQ(folder ? 0u : 5u, data.nFileSizeLow);
            } while (FindNextFile(find, &data));
            EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
            EXPECT_TRUE(FindClose(find));
        } else {
            // No match means no handle to walk or close; found stays empty, which is what the
            // "none*" row expects.
            EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
        }
        EXPECT_EQ(c.names, found);
    }

    WIN32_FIND_DATA data;
    SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFile(DevicePath("missing\\*").c_str(), &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

TEST_F(FilesTest, NameOperations)
{
    WriteText("one", "first");
    WriteText("two", "second");
    // The argument is evaluated before the body, so GetLastError belongs to that very call.
    // Success is paired with 0, which keeps a leftover code from an earlier failure out of the
    // comparison.
    const auto call = [](BOOL result) { return std::pair<BOOL, DWORD>(result, result ? 0 : GetLastError()); };
    const std::u16string one = DevicePath("one"), two = DevicePath("two"), three = DevicePath("three");

    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_ALREADY_EXISTS)), call(MoveFile(one.c_str(), two.c_str())));
    EXPECT_EQ("first", ReadText("one"));
    EXPECT_EQ("second", ReadText("two"));
    EXPECT_EQ(std::make_pair(TRUE, 0u), call(MoveFileEx(one.c_str(), two.c_str(), MOVEFILE_REPLACE_EXISTING)));
    EXPECT_EQ("first", ReadText("two"));
    EXPECT_FALSE(Exists("one"));
    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)), call(MoveFile(one.c_str(), three.c_str())));

    EXPECT_EQ(std::make_pair(TRUE, 0u), call(CopyFile(two.c_str(), three.c_str(), TRUE)));
    EXPECT_EQ("first", ReadText("three"));
    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_FILE_EXISTS)), call(CopyFile(two.c_str(), three.c_str(), TRUE)));
    // Until now both files hold "first"; changing the source makes the overwrite visible.
    WriteText("two", "changed");
    EXPECT_EQ(std::make_pair(TRUE, 0u), call(CopyFile(two.c_str(), three.c_str(), FALSE)));
    EXPECT_EQ("changed", ReadText("three"));
    EXPECT_FALSE(CopyFile(two.c_str(), two.c_str(), FALSE));
    EXPECT_EQ("changed", ReadText("two")) << "copying a file onto itself must not empty it";

    EXPECT_EQ(std::make_pair(TRUE, 0u), call(DeleteFile(three.c_str())));
    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)), call(DeleteFile(three.c_str())));

    const std::u16string folder = DevicePath("folder");
    EXPECT_EQ(std::make_pair(TRUE, 0u), call(CreateDirectory(folder.c_str(), nullptr)));
    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_ALREADY_EXISTS)), call(CreateDirectory(folder.c_str(), nullptr)));
    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_PATH_NOT_FOUND)),
              call(CreateDirectory(DevicePath("no\\such").c_str(), nullptr)));
    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_ACCESS_DENIED)), call(DeleteFile(folder.c_str())));
    WriteText("folder/inside", "x");
    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_DIR_NOT_EMPTY)), call(RemoveDirectory(folder.c_str())));
    EXPECT_EQ(std::make_pair(FALSE, static_cast<DWORD>(ERROR_DIRECTORY)), call(RemoveDirectory(two.c_str())));
    // The whole attribute value is compared, so a plain file gives FILE_ATTRIBUTE_NORMAL rather
    // than 0, and NORMAL disappears once READONLY is set.
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributes(folder.c_str()));
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributes(two.c_str()));
    ASSERT_TRUE(SetFileAttributes(two.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY, GetFileAttributes(two.c_str()));
    SetLastError(0);
    // three was deleted above, so only its last component is missing; the path further down lacks
    // its folder as well and gets the other code.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(three.c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(DevicePath("no\\such\\file").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}
