/*
 * Decides whether the libraries an ELF file would bring in through $ORIGIN can be trusted.
 * Starting from an open descriptor, it reads the needed names and search folders, expands $ORIGIN
 * to the file's own folder and checks the candidates, then repeats this for each candidate's own
 * dependencies. One checker with its set of seen paths serves the whole walk, and the first
 * refusal ends it with the refused path left for the caller.
 */
#include "OriginDependencies.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "ElfDependencies.h"
#include "jux/TrustedPath.h"

namespace jux {

namespace {

// The file itself is depth 0, so eight levels below it are followed and a ninth is refused.
constexpr int kMaxDepth = 8;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The text with $ORIGIN and ${ORIGIN} replaced by origin; false when it has none.
bool ExpandOrigin(const std::string& text, const std::string& origin, std::string* expanded)
{
    bool found = false;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 7, "$ORIGIN") == 0) {
            out += origin;
            i += 7;
            found = true;
        } else if (text.compare(i, 9, "${ORIGIN}") == 0) {
            out += origin;
            i += 9;
            found = true;
        } else {
            out += text[i++];
        }
    }
    *expanded = std::filesystem::path(out).lexically_normal().string();
    // With origin "/opt/app", "$ORIGIN/../lib/" normalizes to "/opt/lib/"; the ending slash goes
    // so that FolderOf yields the parent.
    while (expanded->size() > 1 && expanded->back() == '/')
        expanded->pop_back();
    return found;
}

bool AlreadyLoaded(const std::string& name)
{
    // RTLD_NOLOAD finds a library only if it is already mapped, but still adds a reference, hence
    // the dlclose.
    void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

class Checker {
public:
    explicit Checker(std::string* refused) : m_refused(refused) {}

    bool Check(int fd, const std::string& path, int depth)
    {
        // Libraries may need each other in a circle; a path seen before is already being judged or
        // has passed.
        if (!m_seen.insert(path).second)
            return true;
        ElfDependencies dependencies;
        if (!ReadElfDependencies(fd, &dependencies))
            return true;  // not a library the loader takes either
        const std::string origin = FolderOf(path);
        for (const std::string& name : dependencies.needed) {
            std::string expanded;
            if (name.find('/') != std::string::npos) {
                if (ExpandOrigin(name, origin, &expanded) && !CheckCandidate(expanded, depth))
                    return false;
                continue;
            }
            if (AlreadyLoaded(name))
                continue;
            // Folders go in search order up to the first hit. Those before it are checked too,
            // since a file added there would be taken instead.
            for (const std::string& folder : dependencies.searchPaths) {
                if (!ExpandOrigin(folder, origin, &expanded))
                    continue;
                bool found = false;
                if (!CheckCandidate(expanded + "/" + name, depth, &found))
                    return false;
                if (found)
                    break;
            }
        }
        return true;
    }

private:
    // A file the loader may take: trusted, and its own dependencies too; a
    // missing one: nobody else can add it.
    bool CheckCandidate(const std::string& path, int depth, bool* found = nullptr)
    {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            // The nearest folder that exists must be closed to others.
            std::string folder = FolderOf(path);
            while (folder != "/" && ::lstat(folder.c_str(), &info) != 0)
                folder = FolderOf(folder);
            if (IsTrustedFolder(folder, true))
                return true;
            *m_refused = folder;
            return false;
        }
        if (found)
            *found = true;
        int fd = -1;
        if (depth >= kMaxDepth || !OpenTrustedFile(path, &fd)) {
            *m_refused = path;
            return false;
        }
        bool trusted = Check(fd, path, depth + 1);
        ::close(fd);
        return trusted;
    }

    std::string* m_refused;
    std::set<std::string> m_seen;
};

}  // namespace

bool OriginDependenciesTrusted(int fd, const std::string& path, std::string* refused)
{
    // The descriptor stays open and remains the caller's to close.
    return Checker(refused).Check(fd, path, 0);
}

}  // namespace jux
