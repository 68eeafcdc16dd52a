#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Velmor::GUI::Private
{

/** "_0x…": the load address of the module that holds the framework, as the dynamic loader
    reports it. Everything that must be unique per module (two plug-ins built from this framework
    in one host) carries it. Computed once. */
const std::string& GetModuleSuffix();
/** The base name followed by the module suffix, and for a kind built on a native superclass,
    "_" and that superclass's name. */
std::string MakeUniqueName(const char* base, const char* superName = nullptr);

/** A kind of native object (a view, a window, a callback target). Kinds form a chain of bases. */
struct SNativeKind
{
    std::string name;
    const SNativeKind* base = nullptr;
};

/** Every native object of this layer starts with its kind, so an untyped handle can be checked. */
struct SNativeObject
{
    const SNativeKind* kind = nullptr;
};

/** The handle when it is an object of the kind or of a kind derived from it, else null: a handle
    of the wrong kind acts as none. */
SNativeObject* CastNative(void* handle, const SNativeKind& kind);

/** The module's kinds by unique name, disposed of when the module unloads. A kind registered
    under a name already recorded leaves the first one in place. Any thread. */
class CNativeKindRegistry
{
public:
    static CNativeKindRegistry& GetInstance();
    /** Answers the kind recorded under the name: the given one, or the one recorded before. */
    const SNativeKind* Register(std::unique_ptr<SNativeKind> kind);
    const SNativeKind* Find(const char* name);
    int GetCount();

private:
    std::recursive_mutex mLock;
    std::map<std::string, std::unique_ptr<SNativeKind>> mKinds;
};

} // namespace Velmor::GUI::Private
