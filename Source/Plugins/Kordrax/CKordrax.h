#pragma once

#include "Plugins/Kordrax/CKordraxCore.h"
#include "Velmor/Audio/DSP/CFilterChain.h"
#include "Velmor/Audio/DSP/Filters/ButterworthFilters.h"
#include "Velmor/Audio/DSP/Filters/CBrickwallLimiter.h"
#include "Velmor/Audio/DSP/Filters/CCombFilter.h"
#include "Velmor/Audio/DSP/Filters/CConvolver.h"
#include "Velmor/Audio/DSP/Filters/CGain.h"
#include "Velmor/Audio/DSP/Filters/CPeakFilter.h"
#include "Velmor/Audio/DSP/Filters/CPeakMeter.h"
#include "Velmor/Audio/DSP/Filters/CSideChainSelector.h"
#include "Velmor/Audio/DSP/Filters/CSpectrumAnalyzer.h"
#include "Velmor/Audio/DSP/Filters/DynamicsFilters.h"
#include "Velmor/Audio/DSP/Filters/ShelfFilters.h"
#include "Velmor/Math/Compositions.h"
#include "Velmor/Math/TFunctionsOperation.h"

#include <utility>

namespace PluginsFilters
{

/** The product's processor: a fixed chain of its own member modules. Input gain and meter, a
    side-chain source switch, gate, compressor with make-up gain and meter, a pre-distortion
    equalizer section (itself a chain), the distortion core with its output gain and meter, a
    post section like the pre one, and output gain, limiter and meter. Inputs are the main
    channels then the side-chain channels; the side chain travels beside the main signal in a
    second set of channels up to the core. It exports kParamsCount parameters, the meters' and
    dynamics' private outputs, the section and core curves, and two composed "Input EQ" curves.
    The structure is built once, in the constructor; all calls are serialised by the owner, and
    UpdateOutputObjects runs on the model side.

    The exported order is append-only. A parameter's position is its VST3 parameter id, its key in
    saved states and presets ("p<i>") and its number in skins (param="N"): moving one breaks hosts'
    automation, users' sessions and their skins. A module added mid-chain is added with AddFilter at
    its place in the processing order, but its parameters are exported at the end of SetupChain
    with ExportFilterParam on its item, after every earlier parameter, as the sections' convolvers
    are; the same holds for outputs and curves. */
class CKordrax : public Velmor::Audio::DSP::CFilterChain
{
public:
    /** The parameters the chain exports; the host's list has the plug-in's "Bypass" before them. */
    static constexpr int kParamsCount = 92;

    struct CConfig
    {
        int channelsCount = 1;
        bool metersEnabled = true;
    };

    /** One equalizer section's chain and modules, in processing order but for the gain. */
    struct CSection
    {
        explicit CSection(int channelsCount);
        /** Copies the modules; the chain starts empty. */
        CSection(const CSection& other);

        Velmor::Audio::DSP::CFilterChain chain;
        Velmor::Audio::DSP::Filters::CGain gain;
        Velmor::Audio::DSP::Filters::CButterworthHighPassFilter lowCut;
        Velmor::Audio::DSP::Filters::CLowShelfFilter lowShelf;
        Velmor::Audio::DSP::Filters::CPeakFilter peak1;
        Velmor::Audio::DSP::Filters::CPeakFilter peak2;
        Velmor::Audio::DSP::Filters::CPeakFilter peak3;
        Velmor::Audio::DSP::Filters::CHighShelfFilter highShelf;
        Velmor::Audio::DSP::Filters::CButterworthLowPassFilter highCut;
        Velmor::Audio::DSP::Filters::CCombFilter comb;
        Velmor::Audio::DSP::Filters::CConvolver convolver;
        Velmor::Audio::DSP::Filters::CSpectrumAnalyzer analyzer;
        Velmor::Audio::DSP::Filters::CPeakMeter meter;
        /** The section's exports of the convolver's "IR Mix" and "IR Shift". */
        int convolverParams[2] = {-1, -1};
    };

    explicit CKordrax(const CConfig& config);
    /** Copies every module with its values and state, then wires the copy's own members. */
    CKordrax(const CKordrax& other);
    CKordrax& operator=(const CKordrax&) = delete;
    ~CKordrax() override;

    Velmor::Audio::DSP::IFilter* Clone() const override { return new CKordrax(*this); }
    void GetSubFilterSetup(Velmor::Audio::DSP::CProcessSetup& setup, int index) const override;
    int GetSubFilterChannelsCount(int index) const override;
    /** Also recomposes both "Input EQ" curves. [not audio] */
    void UpdateOutputObjects() override;

    int GetPreEQCurveIndex() const noexcept { return mPreEQCurveIndex; }
    int GetPostEQCurveIndex() const noexcept { return mPostEQCurveIndex; }
    const CSection& GetPreSection() const noexcept { return mPre; }
    const CSection& GetPostSection() const noexcept { return mPost; }
    CSection& GetPreSection() noexcept { return mPre; }
    CSection& GetPostSection() noexcept { return mPost; }
    const CKordraxCore& GetCore() const noexcept { return mCore; }

private:
    using CProduct = Velmor::Math::TFunctionsOperation<&Velmor::Math::FunctionsLibrary::Product>;

    void SetupChain();
    void BuildSection(CSection& section);
    void AddSection(CSection& section, const char* enableName, const char* prefix, int& curveIndex);
    /** The meter's "Peak" and "Peak Hold" of every channel; bypassed when meters are off. */
    void ExportMeterOutputs(Velmor::Audio::DSP::CAggregateFilter& chain);
    void UpdateEQCurve(CSection& section, CProduct& product, Velmor::Math::CFunctionsComposition& curve,
                       int curveIndex);
    bool IsSelector(int index) const noexcept;
    /** What the chains' building depends on: the channels and whether meters run. */
    std::pair<int, bool> GetConfigurationKey() const;
    int GetWideChannelsCount() const noexcept;

    bool mMetersEnabled;
    Velmor::Audio::DSP::Filters::CGain mInputGain;
    Velmor::Audio::DSP::Filters::CPeakMeter mInputMeter;
    Velmor::Audio::DSP::Filters::CSideChainSelector mSelectorExternal;
    Velmor::Audio::DSP::Filters::CSideChainSelector mSelectorInput;
    Velmor::Audio::DSP::Filters::CSideChainSelector mSelectorGate;
    Velmor::Audio::DSP::Filters::CSideChainSelector mSelectorComp;
    Velmor::Audio::DSP::Filters::CSideChainSelector mSelectorPreamp;
    Velmor::Audio::DSP::Filters::CSimpleGate mGate;
    Velmor::Audio::DSP::Filters::CSimpleCompressor mCompressor;
    Velmor::Audio::DSP::Filters::CGain mMakeupGain;
    Velmor::Audio::DSP::Filters::CPeakMeter mCompressorMeter;
    CSection mPre;
    CKordraxCore mCore;
    Velmor::Audio::DSP::Filters::CGain mCoreGain;
    Velmor::Audio::DSP::Filters::CPeakMeter mCoreMeter;
    CSection mPost;
    Velmor::Audio::DSP::Filters::CGain mOutputGain;
    Velmor::Audio::DSP::Filters::CBrickwallLimiter mLimiter;
    Velmor::Audio::DSP::Filters::CPeakMeter mOutputMeter;
    CProduct mPreEQProduct;
    Velmor::Math::CFunctionsComposition mPreEQCurve;
    CProduct mPostEQProduct;
    Velmor::Math::CFunctionsComposition mPostEQCurve;
    int mPreEQCurveIndex = -1;
    int mPostEQCurveIndex = -1;
};

} // namespace PluginsFilters
