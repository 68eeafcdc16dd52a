/*
 * Gives scripts the add-on's file and filesystem types, with the calls that take a path replaced
 * by versions that go through the running engine's path policy. A script's path is first joined to
 * a base folder, then the engine opens either the path itself or the folder holding it, and the
 * work is done on the resulting descriptor instead of on the path again. Once a file is open,
 * reading and writing go straight to the add-on's methods. The filesystem object's current folder
 * is the base for its relative paths, while files use the policy's base folder. Refusals surface
 * as -1, false, an empty list or a default date.
 */
#include "Velmor/AngelScriptEngine/ScriptFiles.h"

#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/System/Files/CFileDescriptor.h"

#include <angelscript/datetime.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scriptfilesystem.h>

#include <cassert>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Velmor::AngelScriptEngine
{
namespace
{
using EAccess = CScriptPathPolicy::EAccess;

// Null when no script is running on this thread; the callers treat that as a refusal.
CASEngine* RunningEngine()
{
    asIScriptContext* context = asGetActiveContext();
    return context != nullptr ? CASEngine::FromScriptEngine(context->GetEngine()) : nullptr;
}

// A path a script named, relative to base when it is relative.
std::string InFolder(const std::string& path, const std::string& base)
{
    // With base "/data", "a.txt" becomes "/data/a.txt", while "/tmp/a.txt" stays as it is. An
    // empty path also stays empty, so it does not turn into the base folder.
    std::filesystem::path full(path);
    if (!path.empty() && full.is_relative() && !base.empty())
        full = std::filesystem::path(base) / full;
    return full.string();
}

// The path opened by the running engine under its policy (refusals logged); -1 when refused.
int OpenIn(const std::string& path, const std::string& base, EAccess access, int flags)
{
    CASEngine* engine = RunningEngine();
    return engine != nullptr ? engine->OpenScriptPath(InFolder(path, base), access, flags) : -1;
}

// The folder holding a path to create, remove or rename, opened for writing; -1 when refused.
int OpenParentIn(const std::string& path, const std::string& base, std::string& name)
{
    CASEngine* engine = RunningEngine();
    return engine != nullptr ? engine->OpenScriptParent(InFolder(path, base), name) : -1;
}

using CDescriptor = System::CFileDescriptor;

// The add-on keeps its stream in a protected member; a member pointer formed in a derived class
// reaches it without a cast of the object.
struct SFileStream : CScriptFile
{
    // Naming the member through SFileStream satisfies protected access, yet the pointer's type
    // belongs to CScriptFile, so it can be applied to an ordinary CScriptFile.
    static constexpr FILE* CScriptFile::*kStream = &SFileStream::file;
};

// The stream of a regular file opened under the check; null for anything else (a FIFO would
// block the script's thread, a folder has no bytes).
FILE* OpenRegularStream(int fd, const char* mode)
{
    // Owns the descriptor from here on, so each early return closes it.
    CDescriptor descriptor(fd);
    struct stat status = {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Non-blocking mode was needed only while opening; it is cleared before the stream takes over,
    // so reads and writes behave as usual.
    FILE* stream = ::fdopen(fd, mode);
    // On success the stream owns the descriptor and fclose will close it, so the guard must let go
    // to avoid a second close. When fdopen fails, the descriptor is still ours and the guard
    // closes it.
    if (stream != nullptr)
        descriptor.Release();
    return stream;
}

// ---- file ----

CScriptFile* FileFactory()
{
    // The object starts with one reference, which passes to the script through the factory.
    return new CScriptFile();
}

// Opens a file for a script in mode "r", "w" or "a", returning 0 or -1. The stream is opened here
// and placed into the add-on's object, so that its read and write methods work on it unchanged.
int FileOpen(const std::string& name, const std::string& mode, CScriptFile* file)
{
    // Whatever was open is closed first, so a failed open, even one with an unknown mode, leaves
    // the object without a stream.
    file->Close();
    int flags = 0;
    const char* streamMode = nullptr;
    if (mode == "r")
        flags = O_RDONLY, streamMode = "rb";
    else if (mode == "w")
        flags = O_WRONLY | O_CREAT | O_TRUNC, streamMode = "wb";
    else if (mode == "a")
        flags = O_WRONLY | O_CREAT | O_APPEND, streamMode = "ab";
    else
        return -1;
    CASEngine* engine = RunningEngine();
    const std::string base = engine != nullptr ? engine->GetPathPolicy().GetBaseFolder() : std::string();
    // Writing and appending are checked as Write access. O_NONBLOCK keeps the open from hanging on
    // a FIFO with no peer, before the type check can turn it away.
    FILE* stream = OpenRegularStream(
        OpenIn(name, base, mode == "r" ? EAccess::Read : EAccess::Write, flags | O_NONBLOCK), streamMode);
    if (stream == nullptr)
        return -1;
    file->*SFileStream::kStream = stream;
    return 0;
}

// ---- filesystem ----

CScriptFileSystem* FileSystemFactory()
{
    auto* fileSystem = new CScriptFileSystem();
    // Relative paths start from the folder scripts may read, not from the host's working folder.
    if (CASEngine* engine = RunningEngine(); engine != nullptr && !engine->GetPathPolicy().GetBaseFolder().empty())
        fileSystem->ChangeCurrentPath(engine->GetPathPolicy().GetBaseFolder());
    return fileSystem;
}

// Resolves against this object's current folder, so two filesystem objects can give the same
// relative path different meanings.
int OpenIn(const CScriptFileSystem* fileSystem, const std::string& path, EAccess access, int flags)
{
    return OpenIn(path, fileSystem->GetCurrentPath(), access, flags);
}

// What the path is, looked at under the check without following a link at its end.
bool StatIn(const CScriptFileSystem* fileSystem, const std::string& path, struct stat& status)
{
    // O_PATH yields a descriptor that can be examined with fstat but not read, so a FIFO or device
    // is not really opened just to look at it.
    const CDescriptor fd(OpenIn(fileSystem, path, EAccess::Read, O_PATH));
    return fd.Get() >= 0 && ::fstat(fd.Get(), &status) == 0;
}

bool ChangeCurrentPath(const std::string& path, CScriptFileSystem* fileSystem)
{
    std::string resolved;
    CASEngine* engine = RunningEngine();
    // The order of the conditions matters: the check fills resolved, and only that resolved path
    // is handed to the add-on. On refusal the current folder stays as it was.
    return engine != nullptr &&
           engine->CheckScriptPath(InFolder(path, fileSystem->GetCurrentPath()), EAccess::Read, resolved) &&
           fileSystem->ChangeCurrentPath(resolved);
}

// The names in the current folder, listed under the check (links leaving the sandbox left out).
CScriptArray* List(const CScriptFileSystem* fileSystem, bool folders)
{
    asIScriptContext* context = asGetActiveContext();
    // Made before the checks, so a refused or unreadable folder gives the script an empty array
    // and not a null handle. Needs an active context and a registered array<string>.
    CScriptArray* names = CScriptArray::Create(context->GetEngine()->GetTypeInfoByDecl("array<string>"));
    CASEngine* engine = RunningEngine();
    std::vector<CScriptPathPolicy::SEntry> entries;
    std::string resolved;
    // The current folder is checked again on each listing, not only when it was set.
    if (engine == nullptr || !engine->CheckScriptPath(fileSystem->GetCurrentPath(), EAccess::Read, resolved) ||
        !engine->GetPathPolicy().List(resolved, entries))
        return names;
    for (CScriptPathPolicy::SEntry& entry : entries)
        if (entry.folder == folders)
            names->InsertLast(&entry.name);
    return names;
}

CScriptArray* GetDirs(const CScriptFileSystem* fileSystem)
{
    return List(fileSystem, true);
}

CScriptArray* GetFiles(const CScriptFileSystem* fileSystem)
{
    return List(fileSystem, false);
}

bool IsDir(const std::string& path, const CScriptFileSystem* fileSystem)
{
    struct stat status = {};
    // A missing or refused path gives false, the same as a path that is not a folder.
    return StatIn(fileSystem, path, status) && S_ISDIR(status.st_mode);
}

// Resolving would follow the link itself, so the folder holding it is what is checked.
bool IsLink(const std::string& path, const CScriptFileSystem* fileSystem)
{
    std::filesystem::path full(InFolder(path, fileSystem->GetCurrentPath()));
    // Normalising settles "." and ".." in the text, so the last part is a real name.
    // "/data/sub/../x" becomes "/data/x", looked up as "x" in "/data". A path ending in a slash
    // has no last name and is not reported as a link.
    full = full.lexically_normal();
    if (!full.has_filename())
        return false;
    const CDescriptor folder(OpenIn(fileSystem, full.parent_path().string(), EAccess::Read, O_PATH | O_DIRECTORY));
    struct stat status = {};
    // AT_SYMLINK_NOFOLLOW makes the call describe the link itself; without it a link would be
    // reported as whatever it points to.
    return folder.Get() >= 0 && ::fstatat(folder.Get(), full.filename().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(status.st_mode);
}

asINT64 GetSize(const std::string& path, const CScriptFileSystem* fileSystem)
{
    struct stat status = {};
    // -1 stands for a missing or refused path and for anything that is not a regular file, so it
    // differs from the 0 of an empty file.
    return StatIn(fileSystem, path, status) && S_ISREG(status.st_mode) ? static_cast<asINT64>(status.st_size) : -1;
}

// Creates the folder by name inside the descriptor of its checked parent, so the parent's path is
// not looked up a second time. The process umask may take bits from 0755. An existing name or a
// missing parent gives -1.
int MakeDir(const std::string& path, CScriptFileSystem* fileSystem)
{
    std::string name;
    const CDescriptor folder(OpenParentIn(path, fileSystem->GetCurrentPath(), name));
    return folder.Get() >= 0 && ::mkdirat(folder.Get(), name.c_str(), 0755) == 0 ? 0 : -1;
}

int RemoveDir(const std::string& path, CScriptFileSystem* fileSystem)
{
    std::string name;
    const CDescriptor folder(OpenParentIn(path, fileSystem->GetCurrentPath(), name));
    // AT_REMOVEDIR makes unlinkat act like rmdir, so a folder that still has entries is not
    // removed and the result is -1.
    return folder.Get() >= 0 && ::unlinkat(folder.Get(), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : -1;
}

int DeleteFile(const std::string& path, CScriptFileSystem* fileSystem)
{
    std::string name;
    const CDescriptor folder(OpenParentIn(path, fileSystem->GetCurrentPath(), name));
    // Without AT_REMOVEDIR a folder is refused. Given a link, this removes the link and leaves its
    // target alone.
    return folder.Get() >= 0 && ::unlinkat(folder.Get(), name.c_str(), 0) == 0 ? 0 : -1;
}

int CopyFile(const std::string& source, const std::string& target, CScriptFileSystem* fileSystem)
{
    const CDescriptor from(OpenIn(fileSystem, source, EAccess::Read, O_RDONLY | O_NONBLOCK));
    struct stat status = {};
    // The source is opened and found to be a regular file before the target is touched, because
    // opening the target truncates it; a bad source thus leaves an existing target intact.
    if (from.Get() < 0 || ::fstat(from.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    const CDescriptor to(OpenIn(fileSystem, target, EAccess::Write, O_WRONLY | O_CREAT | O_TRUNC));
    if (to.Get() < 0)
        return -1;
    char buffer[16384];
    for (;;)
    {
        const ssize_t got = ::read(from.Get(), buffer, sizeof buffer);
        // Zero bytes read is the end of the file and the only way to return success.
        if (got == 0)
            return 0;
        // A signal arrived before anything was read; the read is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // One write may take fewer bytes than asked. Of 16384 bytes read, a write that takes 10000
        // leaves done at 10000, and the next pass offers the other 6384.
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put = ::write(to.Get(), buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR)
                return -1;
            // An interrupted write returned -1 and moved nothing, so it must add 0 here, not -1,
            // before the retry.
            done += put > 0 ? put : 0;
        }
    }
}

int Move(const std::string& source, const std::string& target, CScriptFileSystem* fileSystem)
{
    std::string fromName;
    std::string toName;
    const CDescriptor from(OpenParentIn(source, fileSystem->GetCurrentPath(), fromName));
    // With the source's folder refused, the target is not looked at.
    if (from.Get() < 0)
        return -1;
    const CDescriptor to(OpenParentIn(target, fileSystem->GetCurrentPath(), toName));
    // Renames between the two checked folders. An existing target file is replaced in one step; a
    // target on another file system makes renameat fail, since it does not copy, and the script
    // gets -1.
    return to.Get() >= 0 && ::renameat(from.Get(), fromName.c_str(), to.Get(), toName.c_str()) == 0 ? 0 : -1;
}

// Turns a file time into local date and time, dropping the fraction of a second. localtime_r
// writes into our own tm, so threads do not share a result.
CDateTime DateOf(const timespec& time)
{
    tm local{};
    if (::localtime_r(&time.tv_sec, &local) == nullptr)
        return CDateTime();
    // tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2, and comes
    // out as 2024 and 3.
    return CDateTime(static_cast<asUINT>(local.tm_year + 1900), static_cast<asUINT>(local.tm_mon + 1),
                     static_cast<asUINT>(local.tm_mday), static_cast<asUINT>(local.tm_hour),
                     static_cast<asUINT>(local.tm_min), static_cast<asUINT>(local.tm_sec));
}

CDateTime GetCreateDateTime(const std::string& path, const CScriptFileSystem* fileSystem)
{
    struct stat status = {};
    // st_ctim is the inode's last status change, which a rename or a change of permissions also
    // moves forward.
    return StatIn(fileSystem, path, status) ? DateOf(status.st_ctim) : CDateTime();
}

CDateTime GetModifyDateTime(const std::string& path, const CScriptFileSystem* fileSystem)
{
    struct stat status = {};
    // st_mtim moves when the contents are written. A path that cannot be examined gives a default
    // CDateTime.
    return StatIn(fileSystem, path, status) ? DateOf(status.st_mtim) : CDateTime();
}

// Measures the member's offset on a real object. CScriptFile mixes public and protected members,
// so it is not a standard-layout class and offsetof is not guaranteed to work on it.
int MostSignificantByteFirstOffset()
{
    CScriptFile* file = FileFactory();
    const auto offset = reinterpret_cast<const char*>(&file->mostSignificantByteFirst) - reinterpret_cast<const char*>(file);
    // Drops the only reference, which frees the temporary object.
    file->Release();
    return static_cast<int>(offset);
}

// The engine reports a failed registration as a negative number. The registering call is Check's
// argument and not part of the assert, so it still runs when NDEBUG removes the assert.
void Check(int result)
{
    assert(result >= 0);
    (void)result;
}

void RegisterFile(asIScriptEngine* engine)
{
    // The type has to exist before its behaviours and methods can be added. Size 0 suits a
    // reference type, since scripts hold it only by handle.
    Check(engine->RegisterObjectType("file", 0, asOBJ_REF));
    Check(engine->RegisterObjectBehaviour("file", asBEHAVE_FACTORY, "file @f()", asFUNCTION(FileFactory), asCALL_CDECL));
    Check(engine->RegisterObjectBehaviour("file", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptFile, AddRef), asCALL_THISCALL));
    Check(engine->RegisterObjectBehaviour("file", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptFile, Release), asCALL_THISCALL));
    // The only method here that takes a path, and therefore the one bound to our own function; the
    // rest work on the stream already opened.
    Check(engine->RegisterObjectMethod("file", "int open(const string &in, const string &in)", asFUNCTION(FileOpen), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod("file", "int close()", asMETHOD(CScriptFile, Close), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int getSize() const", asMETHOD(CScriptFile, GetSize), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "bool isEndOfFile() const", asMETHOD(CScriptFile, IsEOF), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "string readString(uint)", asMETHOD(CScriptFile, ReadString), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "string readLine()", asMETHOD(CScriptFile, ReadLine), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int64 readInt(uint)", asMETHOD(CScriptFile, ReadInt), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "uint64 readUInt(uint)", asMETHOD(CScriptFile, ReadUInt), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "float readFloat()", asMETHOD(CScriptFile, ReadFloat), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "double readDouble()", asMETHOD(CScriptFile, ReadDouble), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int writeString(const string &in)", asMETHOD(CScriptFile, WriteString), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int writeInt(int64, uint)", asMETHOD(CScriptFile, WriteInt), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int writeUInt(uint64, uint)", asMETHOD(CScriptFile, WriteUInt), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int writeFloat(float)", asMETHOD(CScriptFile, WriteFloat), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int writeDouble(double)", asMETHOD(CScriptFile, WriteDouble), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int getPos() const", asMETHOD(CScriptFile, GetPos), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int setPos(int)", asMETHOD(CScriptFile, SetPos), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod("file", "int movePos(int)", asMETHOD(CScriptFile, MovePos), asCALL_THISCALL));
    // Exposes the add-on's byte-order flag as a plain property, read and written in place at that
    // offset.
    Check(engine->RegisterObjectProperty("file", "bool mostSignificantByteFirst", MostSignificantByteFirstOffset()));
}

// Bound like the file type: the functions above take the object last, to match
// asCALL_CDECL_OBJLAST. getCurrentPath stays with the add-on because it only returns the stored
// folder.
void RegisterFileSystem(asIScriptEngine* engine)
{
    const char* type = "filesystem";
    Check(engine->RegisterObjectType(type, 0, asOBJ_REF));
    Check(engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, "filesystem @f()", asFUNCTION(FileSystemFactory), asCALL_CDECL));
    Check(engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptFileSystem, AddRef), asCALL_THISCALL));
    Check(engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptFileSystem, Release), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod(type, "bool changeCurrentPath(const string &in)", asFUNCTION(ChangeCurrentPath), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "string getCurrentPath() const", asMETHOD(CScriptFileSystem, GetCurrentPath), asCALL_THISCALL));
    Check(engine->RegisterObjectMethod(type, "array<string> @getDirs() const", asFUNCTION(GetDirs), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "array<string> @getFiles() const", asFUNCTION(GetFiles), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "bool isDir(const string &in) const", asFUNCTION(IsDir), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "bool isLink(const string &in) const", asFUNCTION(IsLink), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "int64 getSize(const string &in) const", asFUNCTION(GetSize), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "int makeDir(const string &in)", asFUNCTION(MakeDir), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "int removeDir(const string &in)", asFUNCTION(RemoveDir), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "int deleteFile(const string &in)", asFUNCTION(DeleteFile), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "int copyFile(const string &in, const string &in)", asFUNCTION(CopyFile), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "int move(const string &in, const string &in)", asFUNCTION(Move), asCALL_CDECL_OBJLAST));
    // These two declarations return datetime by value, so that type must be registered beforehand.
    Check(engine->RegisterObjectMethod(type, "datetime getCreateDateTime(const string &in) const", asFUNCTION(GetCreateDateTime), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "datetime getModifyDateTime(const string &in) const", asFUNCTION(GetModifyDateTime), asCALL_CDECL_OBJLAST));
}
} // namespace

// The declarations mention string, array<string> and datetime, so those must be registered on the
// engine before this is called.
void RegisterSandboxedFiles(asIScriptEngine* engine)
{
    RegisterFile(engine);
    RegisterFileSystem(engine);
}

} // namespace Velmor::AngelScriptEngine
