/*
 * Builds names that are unique per loaded module and keeps one kind object per name. Kinds are
 * told apart by address, so the pointer Register returns is the one to store in objects and pass
 * to CastNative.
 */
#include "Velmor/GUI/Private/NativeKinds.h"

#include <cstdio>
#include <dlfcn.h>

namespace Velmor::GUI::Private
{

const std::string& GetModuleSuffix()
{
    // A static's initialiser runs once even with several threads. If dladdr fails, base stays null
    // and the suffix is made from a null pointer.
    static const std::string suffix = [] {
        Dl_info info{};
        const void* base = nullptr;
        if (dladdr(reinterpret_cast<const void*>(&GetModuleSuffix), &info) != 0)
            base = info.dli_fbase;
        char text[50];
        std::snprintf(text, sizeof text, "_%p", base);
        return std::string(text);
    }();
    return suffix;
}

std::string MakeUniqueName(const char* base, const char* superName)
{
    if (base == nullptr)
        return {};
    std::string name = std::string(base) + GetModuleSuffix();
    if (superName != nullptr)
        name += std::string("_") + superName;
    return name;
}

// Reads the kind through the handle before anything is checked, so a non-null handle must point at
// a live SNativeObject.
SNativeObject* CastNative(void* handle, const SNativeKind& kind)
{
    if (handle == nullptr)
        return nullptr;
    auto* object = static_cast<SNativeObject*>(handle);
    for (const SNativeKind* k = object->kind; k != nullptr; k = k->base)
        if (k == &kind)
            return object;
    return nullptr;
}

CNativeKindRegistry& CNativeKindRegistry::GetInstance()
{
    static CNativeKindRegistry registry;
    return registry;
}

const SNativeKind* CNativeKindRegistry::Register(std::unique_ptr<SNativeKind> kind)
{
    if (!kind)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    auto found = mKinds.find(kind->name);
    // On a duplicate name the given kind is destroyed on return, so callers must drop pointers to
    // it.
    if (found != mKinds.end())
        return found->second.get();
    // Taken before the move below empties kind.
    const SNativeKind* recorded = kind.get();
    mKinds.emplace(kind->name, std::move(kind));
    return recorded;
}

const SNativeKind* CNativeKindRegistry::Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    auto found = mKinds.find(name);
    return found != mKinds.end() ? found->second.get() : nullptr;
}

int CNativeKindRegistry::GetCount()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return static_cast<int>(mKinds.size());
}

} // namespace Velmor::GUI::Private
