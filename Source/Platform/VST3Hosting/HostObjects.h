#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IComponentHandler.h"
#include "Platform/VST3/IHostApplication.h"

// The host's side of the interfaces a plug-in calls back, for a host that owns these objects for
// as long as the plug-in may use them: reference counting does nothing.
namespace Velmor::Platform::VST3Hosting
{

namespace VST3 = Platform::VST3;

/** Answers a query for FUnknown or TInterface with self, anything else with kNoInterface. */
template <typename TInterface, typename TObject>
VST3::tresult QuerySelf(TObject* self, const VST3::TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return VST3::kInvalidArgument;
    if (VST3::IsSameId(interfaceId, VST3::FUnknown::iid) || VST3::IsSameId(interfaceId, TInterface::iid))
    {
        *obj = static_cast<TInterface*>(self);
        return VST3::kResultOk;
    }
    *obj = nullptr;
    return VST3::kNoInterface;
}

/** The object's TInterface with a reference added, or null when it has none (or is null). */
template <typename TInterface>
TInterface* QueryInterface(VST3::FUnknown* object)
{
    void* answer = nullptr;
    if (object == nullptr || object->queryInterface(TInterface::iid.data(), &answer) != VST3::kResultOk)
        return nullptr;
    return static_cast<TInterface*>(answer);
}

/** The context of initialize: answers its name and creates nothing. */
class CHostApplication final : public VST3::IHostApplication
{
public:
    explicit CHostApplication(std::string name) : mName(std::move(name)) {}

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::tresult getName(VST3::String128 name) override;
    VST3::tresult createInstance(VST3::TUID cid, VST3::TUID interfaceId, void** obj) override;

private:
    std::string mName;
};

/** Accepts edits and restart requests and keeps none. */
class CComponentHandler final : public VST3::IComponentHandler
{
public:
    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::tresult beginEdit(VST3::ParamID) override { return VST3::kResultOk; }
    VST3::tresult performEdit(VST3::ParamID, VST3::ParamValue) override { return VST3::kResultOk; }
    VST3::tresult endEdit(VST3::ParamID) override { return VST3::kResultOk; }
    VST3::tresult restartComponent(VST3::int32) override { return VST3::kResultOk; }
};

/** A growing byte stream in memory with one position for reading and writing. A plug-in decides
    where it seeks and how much it writes: a position or size beyond the bound is refused with
    kResultFalse (nothing moves, nothing is written), and a failed allocation answers
    kOutOfMemory; no call throws. */
class CMemoryStream final : public VST3::IBStream
{
public:
    /** The bound of a stream made without one, that of the hosted states. */
    static constexpr VST3::int64 kDefaultMaxBytes = VST3::int64{64} << 20;

    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<char> bytes, VST3::int64 maxBytes = kDefaultMaxBytes)
        : mBytes(std::move(bytes)), mMaxBytes(maxBytes)
    {
    }

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::tresult read(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesRead) override;
    VST3::tresult write(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesWritten) override;
    VST3::tresult seek(VST3::int64 pos, VST3::int32 mode, VST3::int64* result) override;
    VST3::tresult tell(VST3::int64* pos) override;

    const std::vector<char>& GetBytes() const noexcept { return mBytes; }
    /** Empties the stream and rewinds it, keeping its room, so it can be written again without
        allocating up to the room reserved. */
    void Clear() noexcept
    {
        mBytes.clear();
        mPosition = 0;
    }
    void Reserve(std::size_t bytes) { mBytes.reserve(bytes); }
    VST3::int64 GetMaxBytes() const noexcept { return mMaxBytes; }
    void SetMaxBytes(VST3::int64 maxBytes) noexcept { mMaxBytes = maxBytes; }

private:
    std::vector<char> mBytes;
    VST3::int64 mPosition = 0;
    VST3::int64 mMaxBytes = kDefaultMaxBytes;
};

} // namespace Velmor::Platform::VST3Hosting
