/*
 * Checks module loading, memory blocks and debug output through the Win32-style calls, with
 * realpath, readlink, dladdr and dlsym as independent witnesses. The module tests load by path or
 * bare name, look up exports and pair successful loads with frees. Two of them build small folder
 * trees with chosen modes and expect either a load or a given error from each. The modules they
 * load come from paths in the JUX_TEST macros.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// Stops at the terminator, so the check on a cut path also relies on the cut text being
// terminated.
std::string Narrow(const WCHAR* text)
{
    std::string out;
    while (*text)
        out.push_back(static_cast<char>(*text++));
    return out;
}

std::string ModuleName(HMODULE module)
{
    WCHAR path[MAX_PATH];
    EXPECT_NE(0u, GetModuleFileName(module, path, MAX_PATH));
    return Narrow(path);
}

}  // namespace

TEST(Module, LoadsBindsAndFrees)
{
    char resolved[PATH_MAX];
    // The reported name is the resolved one, so links in the configured path have to be followed
    // before comparing.
    ASSERT_NE(nullptr, realpath(JUX_TEST_MODULE_PATH, resolved));
    // By path with '\', and by bare name from the program's folder.
    std::string devicePath = JUX_TEST_MODULE_PATH;
    for (char& c : devicePath) {
        if (c == '/')
            c = '\\';
    }
    HMODULE byPath = LoadLibrary(Wide(devicePath).c_str());
    ASSERT_NE(nullptr, byPath);
    HMODULE byName = LoadLibrary(u"kernel_test_module.so");
    ASSERT_EQ(byPath, byName);
    EXPECT_EQ(resolved, ModuleName(byPath));
    // Three calls hand out this handle but only the two loads count: the two frees below succeed
    // and a third finds it invalid.
    EXPECT_EQ(byPath, GetModuleHandle(u"kernel_test_module.so"));

    using Add = int (*)(int, int);
    // The export is the Itanium C++ mangling of JuxTestAdd: a 10-letter name taking two ints.
    auto add = reinterpret_cast<Add>(GetProcAddress(byPath, "_Z10JuxTestAddii"));
    ASSERT_NE(nullptr, add);
    EXPECT_EQ(5, add(2, 3));
    using Name = const char* (*)();
    auto name = reinterpret_cast<Name>(GetProcAddress(byPath, u"JuxTestName"));
    ASSERT_NE(nullptr, name);
    EXPECT_STREQ("test module", name());

    SetLastError(0);
    EXPECT_EQ(nullptr, GetProcAddress(byPath, "JuxTestAdd")) << "unmangled name of a C++ function";
    EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
    // The pointer is really the small number 1, so the lookup must refuse it without reading text
    // there.
    EXPECT_EQ(nullptr, GetProcAddress(byPath, reinterpret_cast<LPCSTR>(1))) << "ordinals";

    EXPECT_TRUE(FreeLibrary(byName));
    EXPECT_TRUE(FreeLibrary(byPath));
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(byPath));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST(Module, ReportsMissingModules)
{
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadLibrary(u"no_such_module.so"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
    EXPECT_EQ(nullptr, LoadLibrary(u"/no/such/dir/module.so"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
    EXPECT_EQ(nullptr, GetModuleHandle(u"no_such_module.so"));
}

TEST(Module, ProgramFileName)
{
    char exe[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(exe, ModuleName(nullptr));
    EXPECT_EQ(exe, ModuleName(GetModuleHandle(nullptr)));

    // Too small: cut, terminated, the size returned and the error set.
    WCHAR small[8];
    SetLastError(0);
    EXPECT_EQ(8u, GetModuleFileName(nullptr, small, 8));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    // Seven characters and a terminator fill the 8 units: a program at "/usr/bin/x" would read
    // back as "/usr/bi".
    EXPECT_EQ(std::string(exe, 7), Narrow(small));
}

// The device's core library is the program itself: its name, in any case and
// with a device folder, gives the program's exports, and it is freed in pairs.
TEST(Module, CoreLibraryAnswersWithTheProgramsExports)
{
    for (const char16_t* name : {u"coredll.dll", u"COREDLL.DLL", u"\\Windows\\coredll.dll"}) {
        HMODULE core = LoadLibrary(name);
        ASSERT_NE(nullptr, core);
        // RTLD_DEFAULT searches the program's global scope, so equal addresses show that the
        // handle answers with the program's own view of malloc.
        EXPECT_EQ(reinterpret_cast<FARPROC>(dlsym(RTLD_DEFAULT, "malloc")), GetProcAddress(core, "malloc"));
        EXPECT_EQ(nullptr, GetProcAddress(core, "NoSuchExportAnywhere"));
        EXPECT_TRUE(FreeLibrary(core));
    }
    EXPECT_EQ(nullptr, LoadLibrary(u"coredll2.dll"));
}

// A library is loaded only when nobody but us or root could have changed it
// or any folder above it.
TEST(Module, LibrariesOthersCouldChangeAreRefused)
{
    namespace fs = std::filesystem;
    char base[] = "/tmp/jux-module-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(base));
    // outer is the folder two levels above the library, inner the one holding it. Each row after
    // the first changes a single value of the first. Sticky folders have to pass: others may write
    // there but cannot replace entries they do not own, and /tmp above the tree is normally such a
    // folder. For the last row root picks user 65534 and anyone else picks user 0; where chown is
    // not permitted, the row is skipped.
    struct Case {
        const char* what;
        mode_t outer, inner, file;
        uid_t owner;
        bool loads;
    } cases[] = {
        {"owned and closed", 0755, 0755, 0644, geteuid(), true},
        {"sticky folder", 01777, 0755, 0644, geteuid(), true},
        {"folder writable by all", 0755, 0777, 0644, geteuid(), false},
        {"folder two levels up writable by group", 0775, 0755, 0644, geteuid(), false},
        {"library writable by group", 0755, 0755, 0664, geteuid(), false},
        {"library of another user", 0755, 0755, 0644, geteuid() == 0 ? 65534u : 0u, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        fs::path outer = fs::path(base) / std::to_string(n++);
        fs::path inner = outer / "Langs";
        fs::create_directories(inner);
        fs::path library = inner / "pack.so";
        fs::copy_file(JUX_TEST_MODULE_PATH, library);
        if (c.owner != geteuid() && chown(library.c_str(), c.owner, static_cast<gid_t>(-1)) != 0) {
            continue;  // not allowed to give files away here
        }
        // chmod is not filtered by the umask, so the group and other write bits are exactly those
        // in the row.
        chmod(library.c_str(), c.file);
        chmod(inner.c_str(), c.inner);
        chmod(outer.c_str(), c.outer);
        SetLastError(0);
        HMODULE module = LoadLibrary(Wide(library.string()).c_str());
        EXPECT_EQ(c.loads, module != nullptr) << c.what;
        if (module) {
            EXPECT_EQ(library.string(), ModuleName(module)) << "the checked file's name, not the descriptor's";
            FARPROC symbol = GetProcAddress(module, "JuxTestName");
            ASSERT_NE(nullptr, symbol);
            Dl_info info{};
            ASSERT_NE(0, dladdr(reinterpret_cast<void*>(symbol), &info));
            EXPECT_STREQ(library.c_str(), info.dli_fname) << "modules find their folder through dladdr";
            EXPECT_TRUE(FreeLibrary(module));
        } else {
            EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError()) << c.what;
        }
    }
    fs::remove_all(base);
}

// A library that finds its own library through $ORIGIN loads from its checked
// folder, and only when what it finds there is trusted as well and nobody
// else could add a library where the loader looks.
TEST(Module, LibrariesFoundThroughOriginAreCheckedToo)
{
    namespace fs = std::filesystem;
    char base[] = "/tmp/jux-origin-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(base));
    enum Where { Nowhere, Beside, InLib };
    // where says whether the dependency sits beside the module, in lib/ or not at all; lib is the
    // mode of that folder, which is made in every row, and dep that of the file. A missing
    // dependency is refused in a sticky folder because others could still add one there. In closed
    // folders they could not, and the error is ERROR_BAD_EXE_FORMAT instead.
    struct Case {
        const char* what;
        mode_t folder;
        Where where;
        mode_t lib, dep;
        DWORD error;  // 0: loads
    } cases[] = {
        {"library writable by group", 0755, Beside, 0755, 0664, ERROR_ACCESS_DENIED},
        {"lib/ writable by all", 0755, InLib, 0777, 0644, ERROR_ACCESS_DENIED},
        {"missing from a sticky folder", 01777, Nowhere, 0755, 0644, ERROR_ACCESS_DENIED},
        {"missing from closed folders", 0755, Nowhere, 0755, 0644, ERROR_BAD_EXE_FORMAT},
        {"beside it", 0755, Beside, 0755, 0644, 0},
        {"in lib/ beside it", 0755, InLib, 0755, 0644, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path folder = fs::path(base) / std::to_string(n++);
        fs::create_directories(folder / "lib");
        fs::path module = folder / "module.so";
        fs::copy_file(JUX_TEST_ORIGIN_MODULE, module);
        fs::path dep = (c.where == InLib ? folder / "lib" : folder) / "libjux_origin_dep.so";
        if (c.where != Nowhere) {
            fs::copy_file(JUX_TEST_ORIGIN_DEP, dep);
            chmod(dep.c_str(), c.dep);
        }
        chmod((folder / "lib").c_str(), c.lib);
        chmod(folder.c_str(), c.folder);
        SetLastError(0);
        HMODULE loaded = LoadLibrary(Wide(module.string()).c_str());
        if (c.error != 0) {
            EXPECT_EQ(nullptr, loaded);
            EXPECT_EQ(c.error, GetLastError());
            // RTLD_NOLOAD returns a handle only for a library already in the process, so null
            // shows that the refused load did not bring the dependency in.
            EXPECT_EQ(nullptr, dlopen(dep.c_str(), RTLD_LAZY | RTLD_NOLOAD)) << "nothing of it ran";
            continue;
        }
        ASSERT_NE(nullptr, loaded) << dlerror();
        auto value = reinterpret_cast<int (*)()>(GetProcAddress(loaded, "JuxOriginValue"));
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(43, value());
        Dl_info info{};
        // A library loaded with local scope is invisible to RTLD_DEFAULT, so null is expected here
        // even while the dependency is loaded.
        void* depValue = dlsym(RTLD_DEFAULT, "JuxOriginDepValue");
        ASSERT_NE(0, dladdr(reinterpret_cast<void*>(value), &info));
        EXPECT_STREQ(module.c_str(), info.dli_fname);
        ASSERT_EQ(nullptr, depValue) << "the module's library stays local to it";
        void* depHandle = dlopen(dep.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        EXPECT_NE(nullptr, depHandle) << "known by its real path";
        // Even with RTLD_NOLOAD a successful dlopen adds a reference, which has to be given back
        // before FreeLibrary can unload the dependency.
        if (depHandle)
            dlclose(depHandle);
        EXPECT_TRUE(FreeLibrary(loaded));
    }
    for (int i = 0; i < n; ++i)
        chmod((fs::path(base) / std::to_string(i)).c_str(), 0755);
    fs::remove_all(base);
}

TEST(Memory, GlobalBlocksKeepSizeAndLockCount)
{
    HGLOBAL block = GlobalAlloc(GHND, 10);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(10u, GlobalSize(block));
    auto* bytes = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(std::string(10, '\0'), std::string(bytes, 10));
    std::memcpy(bytes, "clipboard", 10);
    // FALSE with NO_ERROR means the last lock was released, not that the call failed.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), GetLastError());
    // Growing may return a new handle, so the old one is replaced. The first 10 bytes are kept and
    // the added ones cleared; the check of byte 19 reads through the handle itself, so it also
    // relies on handle and locked pointer being one address.
    block = GlobalReAlloc(block, 20, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("clipboard", static_cast<char*>(GlobalLock(block)));
    EXPECT_EQ(0, static_cast<char*>(block)[19]);
    GlobalUnlock(block);
    EXPECT_EQ(nullptr, GlobalFree(block));

    HLOCAL local = LocalAlloc(LPTR, 4);
    ASSERT_NE(nullptr, local);
    EXPECT_EQ(4u, LocalSize(local));
    EXPECT_EQ(nullptr, LocalFree(local));
    EXPECT_EQ(nullptr, LocalFree(nullptr));
}

TEST(DebugOutput, OnlyWhenAskedFor)
{
    // The variable may be set in the environment running the tests. Both halves run in one
    // process, so the setting has to be looked up again after it changes, not remembered from the
    // first call.
    unsetenv("JUX_DEBUG");
    testing::internal::CaptureStderr();
    OutputDebugString(u"hidden\n");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    setenv("JUX_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    // U+0416 comes out as the UTF-8 bytes D0 96, and '\' stays as it is: text is not converted
    // like a path.
    OutputDebugString(u"\u0416 C:\\path\n");
    EXPECT_EQ("\xD0\x96 C:\\path\n", testing::internal::GetCapturedStderr());
    unsetenv("JUX_DEBUG");
}
