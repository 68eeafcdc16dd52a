#pragma once

#include "Platform/VST3/IComponentHandler.h"
#include "Platform/VST3/IComponentHandler2.h"
#include "Platform/VST3/IUnitHandler.h"

#include <atomic>

namespace Velmor::Audio::VST3Host
{

namespace VST3 = Platform::VST3;
class CVST3HostParamsAdapter;

/** The reference count of the objects handed to a hosted plug-in, which may keep them past our
    own use: the last release deletes. Answers FUnknown only. */
class VST3FUnknown : public VST3::FUnknown
{
public:
    VST3FUnknown() = default;
    VST3FUnknown(const VST3FUnknown&) = delete;
    VST3FUnknown& operator=(const VST3FUnknown&) = delete;

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return ++mReferences; }
    VST3::uint32 release() override;

protected:
    virtual ~VST3FUnknown() = default;

private:
    std::atomic<VST3::uint32> mReferences{1};
};

/** What the plug-in's controller calls back: its edit gestures become the model parameters'
    captures and values. Made with one reference; after Clear every call does nothing. */
class CVST3ComponentHandler final : public VST3::IComponentHandler,
                                    public VST3::IUnitHandler,
                                    public VST3::IComponentHandler2,
                                    public VST3FUnknown
{
public:
    explicit CVST3ComponentHandler(CVST3HostParamsAdapter* params) noexcept : mParams(params) {}

    VST3::tresult queryInterface(const VST3::TUID interfaceId, void** obj) override;
    VST3::uint32 addRef() override { return VST3FUnknown::addRef(); }
    VST3::uint32 release() override { return VST3FUnknown::release(); }

    VST3::tresult beginEdit(VST3::ParamID id) override;
    VST3::tresult performEdit(VST3::ParamID id, VST3::ParamValue valueNormalized) override;
    VST3::tresult endEdit(VST3::ParamID id) override;
    // The latency and the values are read afresh whenever they are needed.
    VST3::tresult restartComponent(VST3::int32) override { return VST3::kResultOk; }

    VST3::tresult notifyUnitSelection(VST3::UnitID) override { return VST3::kResultOk; }
    VST3::tresult notifyProgramListChange(VST3::ProgramListID, VST3::int32) override { return VST3::kResultOk; }

    VST3::tresult setDirty(VST3::TBool) override { return VST3::kResultOk; }
    VST3::tresult requestOpenEditor(VST3::FIDString) override { return VST3::kNotImplemented; }
    VST3::tresult startGroupEdit() override { return VST3::kResultOk; }
    VST3::tresult finishGroupEdit() override { return VST3::kResultOk; }

    /** Forgets the parameters, before they go. */
    void Clear() noexcept { mParams.store(nullptr); }

private:
    ~CVST3ComponentHandler() override = default;

    std::atomic<CVST3HostParamsAdapter*> mParams;
};

} // namespace Velmor::Audio::VST3Host
