/*
 * A filter double for tests: its processing, parameter, silence, init and reset hooks each append
 * a "name:value" text to one public list, so a test can compare the calls made and their order.
 * The parameter hook also stores the gain that the processing hook then multiplies into the
 * samples. Tail length and the always-process answer are plain settings that the test changes from
 * outside.
 */
#pragma once

#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"

#include <string>
#include <vector>

namespace Velmor::Audio::DSP::Testing
{

/** A module that records its hooks and copies input to output times its gain parameter.
    Two channels with alternatives 1/1 and 2/2 unless told otherwise. */
class CTestFilter : public CBaseCoreDSPFilter
{
public:
    explicit CTestFilter(int channels = 2, int tail = 0) : mProcessInfo(channels)
    {
        mTailSize = tail;
        mInputParamsInfo.SetSize(1, false);
        // The last three numbers are minimum 0, maximum 2 and default 1, so an untouched filter
        // passes its input through unchanged.
        mInputParamsInfo[0] = DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Real, "Gain", "", "",
                                                             nullptr, 0.0, 2.0, 1.0);
    }
    CTestFilter(const CTestFilter& other) = default;

    IFilter* Clone() const override { return new CTestFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override
    {
        static const CFilterProductInfo info("Maker", "Test");
        return info;
    }
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    CProcessInfo& GetWritableProcessInfo() { return mProcessInfo; }

    void SetTail(int tail) { mTailSize = tail; }
    void SetAlwaysProcess(bool always) { mAlwaysProcess = always; }

    /** The hooks in calling order, with what they saw: "params:<gain>", "silence:<n>",
        "process:<first input sample>", "init", "reset". Reserved, so recording does not
        allocate while the test measures up to 64 events. */
    std::vector<std::string> mEvents = Reserved();
    double mGain = 1.0;

protected:
    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override
    {
        mGain = values.GetValue(0);
        Record("params", mGain);
    }
    void OnSilence(int samplesCount) noexcept override { Record("silence", samplesCount); }
    void OnInit(const CProcessSetup&, double) override { Record("init", 0); }
    void OnReset() override { Record("reset", 0); }
    bool AlwaysProcess() const noexcept override { return mAlwaysProcess; }
    void OnProcess(const CProcessContext& context) noexcept override
    {
        // -1 is recorded when there is no input stream or its data pointer is null.
        float first = -1.0f;
        if (context.inputs != nullptr && context.inputs->GetCount() > 0)
        {
            IAudioStream& input = context.inputs->GetItem(0);
            first = input.GetData() != nullptr ? input.GetData()[0] : -1.0f;
        }
        // Recorded before the null checks below return, so a call without streams still leaves its
        // event.
        Record("process", first);
        if (context.inputs == nullptr || context.outputs == nullptr)
            return;
        const int channels = std::min(context.inputs->GetCount(), context.outputs->GetCount());
        for (int c = 0; c < channels; ++c)
        {
            IAudioStream& in = context.inputs->GetItem(c);
            IAudioStream& out = context.outputs->GetItem(c);
            const float* source = in.GetData();
            float* target = out.GetDataForWriting();
            // Samples sit a stride apart: with a stride of 2, sample 3 is at index 6. The block is
            // cut to the output's size, while the input has to hold as many samples by itself.
            for (int k = 0; k < context.samplesCount && k < out.GetSize(); ++k)
                target[k * out.GetStride()] =
                    static_cast<float>(source[static_cast<long long>(k) * in.GetStride()] * mGain);
        }
    }

private:
    static std::vector<std::string> Reserved()
    {
        std::vector<std::string> events;
        events.reserve(64);
        return events;
    }
    void Record(const char* what, double value) noexcept
    {
        // Growing the list would allocate inside noexcept hooks, so once the capacity is used up
        // further events are dropped.
        if (mEvents.size() == mEvents.capacity())
            return;
        char text[48];
        // %g drops trailing zeros: a gain of 0.5 gives "params:0.5", and init and reset, which
        // pass 0, give "init:0" and "reset:0".
        std::snprintf(text, sizeof(text), "%s:%g", what, value);
        mEvents.emplace_back(text); // short texts stay in the string's own buffer
    }

    CProcessInfo mProcessInfo;
    bool mAlwaysProcess = false;
};

} // namespace Velmor::Audio::DSP::Testing
