#include "Velmor/AngelScriptEngine/ScriptFiles.h"

#include "Velmor/AngelScriptEngine/CASEngine.h"

#include <angelscript/datetime.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scriptfilesystem.h>

#include <cassert>
#include <filesystem>
#include <string>

namespace Velmor::AngelScriptEngine
{
namespace
{
using EAccess = CScriptPathPolicy::EAccess;

CASEngine* RunningEngine()
{
    asIScriptContext* context = asGetActiveContext();
    return context != nullptr ? CASEngine::FromScriptEngine(context->GetEngine()) : nullptr;
}

// A path a script named, relative to base when it is relative, checked by the running engine.
bool Allow(const std::string& path, const std::string& base, EAccess access, std::string& resolved)
{
    CASEngine* engine = RunningEngine();
    if (engine == nullptr)
        return false;
    std::filesystem::path full(path);
    if (!path.empty() && full.is_relative() && !base.empty())
        full = std::filesystem::path(base) / full;
    return engine->CheckScriptPath(full.string(), access, resolved);
}

// ---- file ----

CScriptFile* FileFactory()
{
    return new CScriptFile();
}

int FileOpen(const std::string& name, const std::string& mode, CScriptFile* file)
{
    std::string resolved;
    CASEngine* engine = RunningEngine();
    const std::string base = engine != nullptr ? engine->GetPathPolicy().GetBaseFolder() : std::string();
    if (!Allow(name, base, mode == "r" ? EAccess::Read : EAccess::Write, resolved))
        return -1;
    return file->Open(resolved, mode);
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

bool AllowIn(const CScriptFileSystem* fileSystem, const std::string& path, EAccess access, std::string& resolved)
{
    return Allow(path, fileSystem->GetCurrentPath(), access, resolved);
}

bool ChangeCurrentPath(const std::string& path, CScriptFileSystem* fileSystem)
{
    std::string resolved;
    return AllowIn(fileSystem, path, EAccess::Read, resolved) && fileSystem->ChangeCurrentPath(resolved);
}

CScriptArray* EmptyTextArray()
{
    asIScriptContext* context = asGetActiveContext();
    return CScriptArray::Create(context->GetEngine()->GetTypeInfoByDecl("array<string>"));
}

CScriptArray* GetDirs(const CScriptFileSystem* fileSystem)
{
    std::string resolved;
    if (!AllowIn(fileSystem, fileSystem->GetCurrentPath(), EAccess::Read, resolved))
        return EmptyTextArray();
    return fileSystem->GetDirs();
}

CScriptArray* GetFiles(const CScriptFileSystem* fileSystem)
{
    std::string resolved;
    if (!AllowIn(fileSystem, fileSystem->GetCurrentPath(), EAccess::Read, resolved))
        return EmptyTextArray();
    return fileSystem->GetFiles();
}

bool IsDir(const std::string& path, const CScriptFileSystem* fileSystem)
{
    std::string resolved;
    return AllowIn(fileSystem, path, EAccess::Read, resolved) && fileSystem->IsDir(resolved);
}

// Resolving would follow the link itself, so the folder holding it is what is checked.
bool IsLink(const std::string& path, const CScriptFileSystem* fileSystem)
{
    std::filesystem::path full(path);
    if (full.is_relative())
        full = std::filesystem::path(fileSystem->GetCurrentPath()) / full;
    full = full.lexically_normal();
    std::string folder;
    if (!full.has_filename() || !AllowIn(fileSystem, full.parent_path().string(), EAccess::Read, folder))
        return false;
    return fileSystem->IsLink((std::filesystem::path(folder) / full.filename()).string());
}

asINT64 GetSize(const std::string& path, const CScriptFileSystem* fileSystem)
{
    std::string resolved;
    return AllowIn(fileSystem, path, EAccess::Read, resolved) ? fileSystem->GetSize(resolved) : -1;
}

int MakeDir(const std::string& path, CScriptFileSystem* fileSystem)
{
    std::string resolved;
    return AllowIn(fileSystem, path, EAccess::Write, resolved) ? fileSystem->MakeDir(resolved) : -1;
}

int RemoveDir(const std::string& path, CScriptFileSystem* fileSystem)
{
    std::string resolved;
    return AllowIn(fileSystem, path, EAccess::Write, resolved) ? fileSystem->RemoveDir(resolved) : -1;
}

int DeleteFile(const std::string& path, CScriptFileSystem* fileSystem)
{
    std::string resolved;
    return AllowIn(fileSystem, path, EAccess::Write, resolved) ? fileSystem->DeleteFile(resolved) : -1;
}

int CopyFile(const std::string& source, const std::string& target, CScriptFileSystem* fileSystem)
{
    std::string from;
    std::string to;
    if (!AllowIn(fileSystem, source, EAccess::Read, from) || !AllowIn(fileSystem, target, EAccess::Write, to))
        return -1;
    return fileSystem->CopyFile(from, to);
}

int Move(const std::string& source, const std::string& target, CScriptFileSystem* fileSystem)
{
    std::string from;
    std::string to;
    if (!AllowIn(fileSystem, source, EAccess::Write, from) || !AllowIn(fileSystem, target, EAccess::Write, to))
        return -1;
    return fileSystem->Move(from, to);
}

CDateTime GetCreateDateTime(const std::string& path, const CScriptFileSystem* fileSystem)
{
    std::string resolved;
    return AllowIn(fileSystem, path, EAccess::Read, resolved) ? fileSystem->GetCreateDateTime(resolved) : CDateTime();
}

CDateTime GetModifyDateTime(const std::string& path, const CScriptFileSystem* fileSystem)
{
    std::string resolved;
    return AllowIn(fileSystem, path, EAccess::Read, resolved) ? fileSystem->GetModifyDateTime(resolved) : CDateTime();
}

int MostSignificantByteFirstOffset()
{
    CScriptFile* file = FileFactory();
    const auto offset = reinterpret_cast<const char*>(&file->mostSignificantByteFirst) - reinterpret_cast<const char*>(file);
    file->Release();
    return static_cast<int>(offset);
}

void Check(int result)
{
    assert(result >= 0);
    (void)result;
}

void RegisterFile(asIScriptEngine* engine)
{
    Check(engine->RegisterObjectType("file", 0, asOBJ_REF));
    Check(engine->RegisterObjectBehaviour("file", asBEHAVE_FACTORY, "file @f()", asFUNCTION(FileFactory), asCALL_CDECL));
    Check(engine->RegisterObjectBehaviour("file", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptFile, AddRef), asCALL_THISCALL));
    Check(engine->RegisterObjectBehaviour("file", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptFile, Release), asCALL_THISCALL));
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
    Check(engine->RegisterObjectProperty("file", "bool mostSignificantByteFirst", MostSignificantByteFirstOffset()));
}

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
    Check(engine->RegisterObjectMethod(type, "datetime getCreateDateTime(const string &in) const", asFUNCTION(GetCreateDateTime), asCALL_CDECL_OBJLAST));
    Check(engine->RegisterObjectMethod(type, "datetime getModifyDateTime(const string &in) const", asFUNCTION(GetModifyDateTime), asCALL_CDECL_OBJLAST));
}
} // namespace

void RegisterSandboxedFiles(asIScriptEngine* engine)
{
    RegisterFile(engine);
    RegisterFileSystem(engine);
}

} // namespace Velmor::AngelScriptEngine
