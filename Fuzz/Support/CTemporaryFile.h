/*
 * Gives bytes a path for code that reads only from files: the constructor just forms the name,
 * Write creates or replaces the file, and the destructor deletes it.
 */
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace Velmor::Fuzz
{
/** A file of this process in the temporary folder, for readers that only read files. Removed
    when the harness ends its input. */
class CTemporaryFile
{
public:
    // The process id keeps parallel runs apart; within one process, equal suffixes name the same
    // file.
    explicit CTemporaryFile(const char* suffix)
        : mPath((std::filesystem::temp_directory_path() / ("velmor-fuzz-" + std::to_string(::getpid()) + "-" + suffix))
                    .string())
    {
    }
    ~CTemporaryFile()
    {
        // With an error_code, remove reports failure without throwing from the destructor, and a
        // file never written is no error.
        std::error_code ignored;
        std::filesystem::remove(mPath, ignored);
    }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

    const char* GetPath() const noexcept { return mPath.c_str(); }
    bool Write(const void* data, std::size_t size) const
    {
        std::FILE* file = std::fopen(mPath.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(data, 1, size, file) == size;
        // Closing comes first so that a short write still closes the file; buffered bytes may fail
        // only at this flush.
        return std::fclose(file) == 0 && written;
    }
    std::string Read() const
    {
        std::string text;
        if (std::FILE* file = std::fopen(mPath.c_str(), "rb"))
        {
            char buffer[4096];
            std::size_t count;
            while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, count);
            std::fclose(file);
        }
        return text;
    }

private:
    std::string mPath;
};
} // namespace Velmor::Fuzz
