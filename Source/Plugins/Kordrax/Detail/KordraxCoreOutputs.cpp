// The core's model side: the histograms' read marks, the published waveform ring and the
// output objects the editor reads between blocks.
#include "Plugins/Kordrax/CKordraxCore.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace PluginsFilters
{

using namespace Velmor::DataModel::Objects;
using namespace Velmor::Audio::DSP;

CKordraxCore::CReadHistogramDisplay::CReadHistogramDisplay(CHistogram& histogram, const CKordraxCore& core)
    : CProduct(2), mCore(core)
{
    SetFunction(0, &histogram.GetBins());
    SetFunction(1, &histogram.GetDisplayScale());
}

void CKordraxCore::MarkHistogramsRead() const
{
    // The audio thread owns an offer until it empties the slot, having given the offer back
    // first: a reader that finds the slot empty frees what came back, then may offer again.
    if (mOfferedRings.load(std::memory_order_acquire) == nullptr)
    {
        delete mGivenBackRings.exchange(nullptr, std::memory_order_acq_rel);
        const int window = mHistogramWindow.load(std::memory_order_relaxed);
        if (window > 0 && mHeldHistogramWindow.load(std::memory_order_acquire) != window)
        {
            const std::size_t size = static_cast<std::size_t>(window);
            mOfferedRings.store(new SHistogramRings{std::vector<std::uint8_t>(size), std::vector<std::uint8_t>(size)},
                                std::memory_order_release);
        }
    }
    mHistogramsRead.store(true, std::memory_order_release);
}

CKordraxCore::CPublishedWaveform::~CPublishedWaveform()
{
    delete mWritten;
    delete mOffered.load(std::memory_order_acquire);
    delete mGivenBack.load(std::memory_order_acquire);
}

CKordraxCore::CPublishedWaveform::CRing* CKordraxCore::CPublishedWaveform::TakeRing(int count, bool& fresh) noexcept
{
    fresh = false;
    if (mWritten == nullptr)
    {
        mWritten = mOffered.exchange(nullptr, std::memory_order_acq_rel);
        if (mWritten == nullptr)
            return nullptr;
        fresh = true;
    }
    if (mWritten->GetCount() == count)
        return mWritten;
    // Made for a former sample rate: a reader frees it and offers another. While an earlier one
    // still waits there, this one stays, unwritten.
    CRing* none = nullptr;
    if (mGivenBack.compare_exchange_strong(none, mWritten, std::memory_order_acq_rel))
    {
        mRing.store(nullptr, std::memory_order_release);
        mWritten = nullptr;
    }
    fresh = false;
    return nullptr;
}

void CKordraxCore::CPublishedWaveform::Offer() const
{
    delete mGivenBack.exchange(nullptr, std::memory_order_acq_rel);
    const int count = mRingCount.load(std::memory_order_relaxed);
    if (count <= 0 || mRing.load(std::memory_order_acquire) != nullptr ||
        mOffered.load(std::memory_order_acquire) != nullptr)
        return;
    auto ring = std::make_unique<CRing>();
    if (!ring->SetCount(count))
        return;
    CRing* none = nullptr;
    if (mOffered.compare_exchange_strong(none, ring.get(), std::memory_order_acq_rel))
        (void)ring.release();
}

double CKordraxCore::CPublishedWaveform::Evaluate(double x) const
{
    const CRing* ring = mRing.load(std::memory_order_acquire);
    return ring != nullptr ? ring->Evaluate(x) : 0.0;
}

Velmor::Math::IFunction* CKordraxCore::CPublishedWaveform::Clone() const
{
    Offer();
    const CRing* ring = mRing.load(std::memory_order_acquire);
    return ring != nullptr ? ring->Clone() : new CRing();
}

bool CKordraxCore::CPublishedWaveform::SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const
{
    const CRing* ring = mRing.load(std::memory_order_acquire);
    return ring != nullptr ? ring->SerializeTo(stream) : CRing().SerializeTo(stream);
}

void CKordraxCore::ConnectOutputCurves()
{
    mCurveValues.SetCount(CurvesCount);
    mCurveValues.SetPointer(InputWaveform, &mPublishedWaveform);
    mCurveValues.SetPointer(InputValues, &mPublishedInputDisplay);
    mCurveValues.SetPointer(Response, &mPublishedResponse);
    mCurveValues.SetPointer(FullResponse, &mPublishedTransfer);
    mCurveValues.SetPointer(OutputValues, &mPublishedOutputDisplay);
    for (CHistogram* histogram :
         {&mInputHistogram, &mOutputHistogram, &mPublishedInputHistogram, &mPublishedOutputHistogram})
    {
        histogram->SetRange(-1.0f, 1.0f);
        (void)histogram->SetCount(kHistogramBins);
        histogram->ClearRing();
    }
}

void CKordraxCore::OnUpdateOutputParams()
{
    mPrivateValues.SetValue(0, std::clamp(mEnvelopeValue * 100.0, 0.0, 100.0));
    mPrivateValues.SetValue(1, std::clamp(mTransfer.GetShapeMix() * 100.0, 0.0, 100.0));
}

void CKordraxCore::OnOutputParamsUpdated()
{
    if (mHistogramsScaledAt != mHistogramChanges)
    {
        for (CHistogram* histogram : {&mInputHistogram, &mOutputHistogram})
        {
            const float largest = histogram->GetLargestBin();
            histogram->GetDisplayScale().SetValue(largest != 0.0f ? 1.0 / largest : 0.0);
        }
        mHistogramsScaledAt = ++mHistogramChanges;
    }
    mWaveform.SetOffset(mWaveform.GetCurrentIndex());
    if (mDisplayRefresh)
        mTransfer.SetShapeMix(mEnvelope.outputScale);
    mDisplayRefresh = false;
}

void CKordraxCore::UpdateOutputObjects()
{
    const std::pair<CHistogram*, CHistogram*> histograms[] = {{&mInputHistogram, &mPublishedInputHistogram},
                                                              {&mOutputHistogram, &mPublishedOutputHistogram}};
    if (mHistogramsPublishedAt != mHistogramChanges)
    {
        for (const auto& [source, target] : histograms)
        {
            target->GetBins().GetTable() = source->GetBins().GetTable();
            target->GetDisplayScale().SetValue(source->GetDisplayScale().GetValue());
        }
        mHistogramsPublishedAt = mHistogramChanges;
    }
    PublishWaveform();
    for (const int i : {InputWaveform, InputValues, OutputValues})
        mCurveFlags[i].SetDirty();
    // The transfer curves change with the shaping parameters and the dynamics only: flagged
    // when a probe of them moved (a first probe always does).
    mPublishedResponse = mDisplayCurve;
    mPublishedTransfer = mTransfer;
    const Velmor::Math::IFunction* shapes[] = {&mPublishedResponse, &mPublishedTransfer};
    const int curves[] = {Response, FullResponse};
    for (int c = 0; c < 2; ++c)
    {
        bool moved = false;
        for (int i = 0; i < kShapeProbes; ++i)
        {
            const double y = shapes[c]->Evaluate(-1.0 + 2.0 * i / (kShapeProbes - 1));
            double& flagged = mFlaggedShapes[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
            if (!(y == flagged))
            {
                moved = true;
                flagged = y;
            }
        }
        if (moved)
            mCurveFlags[curves[c]].SetDirty();
    }
}

void CKordraxCore::PublishWaveform() noexcept
{
    const auto& source = mWaveform.GetFunction().GetTable();
    const int size = source.GetCount();
    bool taken = false;
    CPublishedWaveform::CRing* ring = mPublishedWaveform.TakeRing(size, taken);
    const int fresh = mWaveformUnpublished;
    mWaveformUnpublished = 0;
    if (ring == nullptr)
    {
        mWaveformWhole = true; // a ring taken later starts whole
        return;
    }
    auto& target = ring->GetFunction().GetTable();
    const float* from = source.GetValues();
    float* to = target.GetValues();
    const int end = mWaveform.GetCurrentIndex();
    if (taken || mWaveformWhole || fresh >= size)
    {
        // The guards too: the ring was sized for this count, so nothing is allocated.
        constexpr int before = std::remove_reference_t<decltype(source)>::GuardsBefore;
        constexpr int guards = std::remove_reference_t<decltype(source)>::GuardCount;
        std::copy(from - before, from - before + size + guards, to - before);
        target.SetMin(source.GetMin());
        target.SetMax(source.GetMax());
        mWaveformWhole = false;
    }
    else
    {
        // Only the ring's newest values differ from the published copy: with 32 instances on a
        // core, copying the whole 0.2 s at every refresh was a large share of what a block touches.
        const int start = end - fresh;
        if (start >= 0)
            std::copy(from + start, from + end, to + start);
        else
        {
            std::copy(from + size + start, from + size, to + size + start);
            std::copy(from, from + end, to);
        }
    }
    ring->SetCurrentIndex(end);
    ring->SetLimit(end);
    ring->SetOffset(mWaveform.GetOffset());
    mPublishedWaveform.ShowRing();
}

} // namespace PluginsFilters
