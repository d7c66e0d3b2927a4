// A private scratch folder for fuzz targets that read their input from a
// file: made once per process and removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzzing {

inline const std::string& TempDir()
{
    // Never freed: the exit handler that removes it runs after static objects go.
    static const std::string* dir = [] {
        char pattern[] = "/tmp/jux-fuzz-XXXXXX";
        auto* made = new std::string(mkdtemp(pattern) ? pattern : "");
        if (!made->empty())
            std::atexit([] { std::system(("rm -rf '" + TempDir() + "'").c_str()); });
        else
            *made = "/tmp";
        return made;
    }();
    return *dir;
}

// Writes the bytes to name inside the scratch folder; returns the path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    std::string path = TempDir() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

}  // namespace fuzzing
