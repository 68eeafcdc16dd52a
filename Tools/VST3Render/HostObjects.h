#pragma once

#include <vector>

#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IComponentHandler.h"
#include "Platform/VST3/IEventList.h"
#include "Platform/VST3/IHostApplication.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"

// The host's side of the interfaces a plug-in calls back, for a host that owns these objects for
// its whole run: reference counting does nothing.
namespace Velmor::Tools::VST3Render
{

namespace VST3 = Platform::VST3;

/** The context of initialize: answers its name and creates nothing. */
class CHostApplication final : public VST3::IHostApplication
{
public:
    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::tresult getName(VST3::String128 name) override;
    VST3::tresult createInstance(VST3::TUID cid, VST3::TUID interfaceId, void** obj) override;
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

/** A growing byte stream in memory with one position for reading and writing. */
class CMemoryStream final : public VST3::IBStream
{
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<char> bytes) : mBytes(std::move(bytes)) {}

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::tresult read(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesRead) override;
    VST3::tresult write(void* buffer, VST3::int32 numBytes, VST3::int32* numBytesWritten) override;
    VST3::tresult seek(VST3::int64 pos, VST3::int32 mode, VST3::int64* result) override;
    VST3::tresult tell(VST3::int64* pos) override;

    const std::vector<char>& GetBytes() const noexcept { return mBytes; }

private:
    std::vector<char> mBytes;
    VST3::int64 mPosition = 0;
};

/** The points of one parameter, sorted by offset; a point at an offset already present replaces it. */
class CParamValueQueue final : public VST3::IParamValueQueue
{
public:
    explicit CParamValueQueue(VST3::ParamID id) : mId(id) {}

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::ParamID getParameterId() override { return mId; }
    VST3::int32 getPointCount() override { return static_cast<VST3::int32>(mPoints.size()); }
    VST3::tresult getPoint(VST3::int32 index, VST3::int32& sampleOffset, VST3::ParamValue& value) override;
    VST3::tresult addPoint(VST3::int32 sampleOffset, VST3::ParamValue value, VST3::int32& index) override;

private:
    struct SPoint
    {
        VST3::int32 offset;
        VST3::ParamValue value;
    };
    VST3::ParamID mId;
    std::vector<SPoint> mPoints;
};

/** The queues of one block. Queues are kept by pointer, so those handed out stay valid. */
class CParameterChanges final : public VST3::IParameterChanges
{
public:
    CParameterChanges() = default;
    CParameterChanges(const CParameterChanges&) = delete;
    CParameterChanges& operator=(const CParameterChanges&) = delete;
    ~CParameterChanges();

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::int32 getParameterCount() override { return static_cast<VST3::int32>(mQueues.size()); }
    VST3::IParamValueQueue* getParameterData(VST3::int32 index) override;
    VST3::IParamValueQueue* addParameterData(const VST3::ParamID& id, VST3::int32& index) override;

    void Clear();

private:
    std::vector<CParamValueQueue*> mQueues;
};

/** The events of one block, up to a fixed capacity. */
class CEventList final : public VST3::IEventList
{
public:
    explicit CEventList(std::size_t capacity) { mEvents.reserve(capacity); }

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return 1; }
    VST3::uint32 release() override { return 1; }
    VST3::int32 getEventCount() override { return static_cast<VST3::int32>(mEvents.size()); }
    VST3::tresult getEvent(VST3::int32 index, VST3::Event& e) override;
    VST3::tresult addEvent(VST3::Event& e) override;

    void Clear() noexcept { mEvents.clear(); }

private:
    std::vector<VST3::Event> mEvents;
};

} // namespace Velmor::Tools::VST3Render
