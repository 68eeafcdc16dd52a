#pragma once

#include "Velmor/System/Files/CFileDescriptor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::System
{
class CPathPolicy;

/** What a file from outside holds; each kind has its own size bound. */
enum class EOutsideFile
{
    Preset,  // presets, states given as files, settings: 16 MiB
    Markup,  // skins, their includes, model files: 32 MiB
    Picture, // PNG, SVG and JPEG files: 64 MiB
    Font,    // font files: 64 MiB
    Audio,   // impulse responses and other audio files: 1 GiB
    Object,  // the files of objects loaded and saved by skins: 16 MiB
    HostedState, // preset files of a hosted plug-in: 64 MiB
};

/** The largest file of that kind read, in bytes. */
std::int64_t GetOutsideFileBound(EOutsideFile kind) noexcept;
const char* GetOutsideFileKindName(EOutsideFile kind) noexcept;

/** The one way a file from outside (a preset, a skin, a picture, a font, a model, an audio file)
    is opened: read-only and non-blocking, so a named pipe never holds the caller; fstat before any
    byte is read; anything but a regular file refused, and a file larger than its kind's bound
    refused on its size before anything is allocated. Through a path policy the path is checked
    first and opened one name at a time following no link. A refusal (not a missing file) is
    logged once per path with the path and the reason; the reader then reads from the descriptor.
    Never throws. */
class COutsideFile
{
public:
    COutsideFile() = default;
    COutsideFile(COutsideFile&& other) noexcept;
    COutsideFile& operator=(COutsideFile&& other) noexcept;

    /** Opens a path the user or the host named (a preset, a skin chosen in a menu). */
    static COutsideFile Open(const char* path, EOutsideFile kind, Core::IMessageLog* log = nullptr) noexcept;
    /** Opens a path outside input named, under the policy's read check. */
    static COutsideFile Open(const CPathPolicy& policy, std::string_view path, EOutsideFile kind,
                             Core::IMessageLog* log = nullptr) noexcept;

    bool IsOpen() const noexcept { return mFd.Get() >= 0; }
    int GetDescriptor() const noexcept { return mFd.Get(); }
    /** Hands the descriptor over (the caller closes it). */
    int Release() noexcept { return mFd.Release(); }
    /** The size fstat gave, in bytes. */
    std::int64_t GetSize() const noexcept { return mSize; }
    /** Why the file was not opened, "" when it was. */
    const std::string& GetRefusal() const noexcept { return mRefusal; }

    /** The file's bytes from the start; false when it cannot be read, when it grew past its
        kind's bound since it was opened, or when there is no memory for it. */
    [[nodiscard]] bool ReadAll(std::string& bytes) noexcept;
    [[nodiscard]] bool ReadAll(std::vector<char>& bytes) noexcept;
    [[nodiscard]] bool ReadAll(std::vector<std::uint8_t>& bytes) noexcept;

    /** Tests: forgets which paths were logged, so the next refusal logs again. */
    static void ForgetLoggedRefusals() noexcept;

private:
    template <typename TBytes>
    bool ReadInto(TBytes& bytes) noexcept;
    static COutsideFile Check(int fd, int openError, const std::string& path, EOutsideFile kind,
                              Core::IMessageLog* log) noexcept;

    CFileDescriptor mFd;
    std::int64_t mSize = 0;
    std::int64_t mBound = 0;
    std::string mRefusal;
};

/** Open and ReadAll in one: false (bytes empty) when the file was refused or unreadable. */
[[nodiscard]] bool ReadOutsideFile(const char* path, EOutsideFile kind, std::string& bytes,
                                   Core::IMessageLog* log = nullptr) noexcept;
[[nodiscard]] bool ReadOutsideFile(const CPathPolicy& policy, std::string_view path, EOutsideFile kind,
                                   std::string& bytes, Core::IMessageLog* log = nullptr) noexcept;

} // namespace Velmor::System
