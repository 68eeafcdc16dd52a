#pragma once

namespace Velmor::System
{
/** The load address of a loaded module, as a distinct type so that it is not mistaken for an
    address inside the module. */
struct CModuleHandle
{
    const void* loadAddress = nullptr;
};

/** The file path of a loaded module: by default the module this framework is linked into (the
    plug-in's own binary), else the one containing a given address or loaded at a given handle.
    Falls back to the main executable when the module is unknown; the path is null when that
    fails too. */
class CModulePath
{
public:
    explicit CModulePath(const void* address = DefaultAddress());
    explicit CModulePath(CModuleHandle module);
    CModulePath(const CModulePath&) = delete;
    CModulePath& operator=(const CModulePath&) = delete;
    ~CModulePath();

    /** Absolute path of the module file; null when unknown. */
    const char* GetPath() const { return mPath; }
    CModuleHandle GetHandle() const { return mHandle; }

private:
    static const void* DefaultAddress();
    void Init(CModuleHandle module);

    CModuleHandle mHandle;
    char* mPath = nullptr; // new[]
};
} // namespace Velmor::System
