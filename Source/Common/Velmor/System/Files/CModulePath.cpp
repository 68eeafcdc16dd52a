#include "Velmor/System/Files/CModulePath.h"

#include "Velmor/Core/Text/TextFunctions.h"

#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmor::System
{
namespace
{
/** The main executable's path from /proc/self/exe, new[]; null when it cannot be read. */
char* ReadExecutablePath()
{
    struct stat status;
    // The link's size is the path's length on Linux; fall back to a generous size when it is not given.
    size_t size =
        lstat("/proc/self/exe", &status) == 0 && status.st_size > 0 ? static_cast<size_t>(status.st_size) : 4096;
    for (int attempt = 0; attempt < 4; ++attempt, size *= 2)
    {
        char* buffer = new char[size + 1];
        const ssize_t length = readlink("/proc/self/exe", buffer, size + 1);
        if (length < 0)
        {
            delete[] buffer;
            return nullptr;
        }
        if (static_cast<size_t>(length) <= size)
        {
            buffer[length] = '\0';
            return buffer;
        }
        delete[] buffer; // the path grew since lstat: try a bigger buffer
    }
    return nullptr;
}
} // namespace

const void* CModulePath::DefaultAddress()
{
    return reinterpret_cast<const void*>(&CModulePath::DefaultAddress);
}

CModulePath::CModulePath(const void* address)
{
    Dl_info info{};
    CModuleHandle module;
    if (address != nullptr && dladdr(address, &info) != 0)
        module.loadAddress = info.dli_fbase;
    Init(module);
}

CModulePath::CModulePath(CModuleHandle module)
{
    Init(module);
}

CModulePath::~CModulePath()
{
    delete[] mPath;
}

void CModulePath::Init(CModuleHandle module)
{
    Dl_info info{};
    // The main program may be reported by the name it was started with, possibly relative: only an
    // absolute module path is taken; otherwise the kernel's record of the executable is.
    if (module.loadAddress != nullptr && dladdr(module.loadAddress, &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/')
    {
        mHandle.loadAddress = info.dli_fbase;
        mPath = Core::NewCharBuffer(info.dli_fname);
        return;
    }
    mHandle = module;
    mPath = ReadExecutablePath();
}
} // namespace Velmor::System
