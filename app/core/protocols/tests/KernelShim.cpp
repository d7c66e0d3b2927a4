// Stand-ins for platform calls that have not landed in this branch yet; each
// group is compiled only while the platform lacks it (see CMakeLists.txt).
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>
#include "AppDir.h"
#include "CJuxString.h"

namespace {
// Carries Win32 file search, module loading and debug output over to POSIX calls, each group under
// its own macro. Paths pass through U8, which gives UTF-8 with forward slashes. A search reads the
// whole folder at the start into a Find whose pointer serves as the handle; FindNextFileW steps
// through it and FindClose frees it.
std::string U8(const WCHAR* w) { CJuxString s(w); unsigned char* b = s.GetBuffer(65001); std::string r((char*)b); s.FreeBuffer(b); for (char& c : r) if (c=='\\') c='/'; return r; }
struct Find { std::string dir; std::vector<std::string> names; size_t next = 0; };
void Fill(Find* f, WIN32_FIND_DATAW* d) {
  const std::string& n = f->names[f->next++];
  // A failed stat leaves st zeroed, so the entry is reported as a plain file.
  struct stat st{}; ::stat((f->dir + n).c_str(), &st);
  *d = {}; d->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0x80;
  // At most 259 units are copied, so the zeroed last unit stays as terminator.
  CJuxString w(n.c_str(), 65001); std::copy(w.GetUnits(), w.GetUnits() + std::min(w.GetLength(), 259), d->cFileName);
}
}
#ifdef JUX_SHIM_FIND
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  // Without a slash, npos + 1 wraps to 0, dir is empty and the current folder is read.
  std::string p = U8(pattern); auto* f = new Find; f->dir = p.substr(0, p.find_last_of('/') + 1);
  DIR* d = opendir(f->dir.empty() ? "." : f->dir.c_str()); if (!d) { delete f; return INVALID_HANDLE_VALUE; }
  while (dirent* e = readdir(d)) f->names.push_back(e->d_name);
  // readdir promises no order; sorting makes scans repeatable.
  closedir(d); std::sort(f->names.begin(), f->names.end());
  if (f->names.empty()) { delete f; return INVALID_HANDLE_VALUE; }
  Fill(f, data); return f;
}
BOOL FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) { auto* f = (Find*)h; if (f->next >= f->names.size()) return 0; Fill(f, data); return 1; }
BOOL FindClose(HANDLE h) { delete (Find*)h; return 1; }
#endif
#ifdef JUX_SHIM_MODULES
HMODULE LoadLibraryW(LPCWSTR name) { void* h = dlopen(U8(name).c_str(), RTLD_NOW | RTLD_LOCAL); if (!h) fprintf(stderr, "dlopen: %s\n", dlerror()); return (HMODULE)h; }
// dlclose returns 0 on success, the reverse of BOOL.
BOOL FreeLibrary(HMODULE m) { return dlclose(m) == 0; }
FARPROC GetProcAddressA(HMODULE m, LPCSTR n) { return (FARPROC)dlsym(m, n); }
#endif
#ifdef JUX_SHIM_DEBUG
void OutputDebugStringW(LPCWSTR t) { fputs(U8(t).c_str(), stderr); }
#endif
#ifdef JUX_SHIM_APPDIR
CJuxString GetAppDir() { char p[4096] = {}; ssize_t n = readlink("/proc/self/exe", p, 4095); std::string s(p, n > 0 ? n : 0); s = s.substr(0, s.find_last_of('/') + 1); return CJuxString(s.c_str(), 65001); }
#endif
