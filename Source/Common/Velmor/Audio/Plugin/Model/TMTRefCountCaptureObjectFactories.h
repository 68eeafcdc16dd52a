#pragma once

#include "Velmor/Audio/Plugin/Model/TMTRefCountCaptureObjectFactory.h"
#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Containers/IVector.h"

#include <memory>

namespace Velmor::Audio::Plugin
{

/** The input factories of one kind, in the DSP's order, seen by the model as writable
    factories. Sized once at construction and never resized. The factories describe themselves
    by the DSP's own infos, which must outlive the collection, rather than by copies (but those
    with metadata, see the factory). */
template <class IInfo, class CInfo = typename DataModel::TCaptureObjectKind<IInfo>::InfoClass>
class TMTRefCountCaptureObjectFactories
    : public virtual Containers::IVector<
          DataModel::TICaptureObjectFactory<typename DataModel::TCaptureObjectKind<IInfo>::ValueType, IInfo>>
{
public:
    using Factory = TMTRefCountCaptureObjectFactory<IInfo, CInfo, true>;
    using IFactory = DataModel::TICaptureObjectFactory<typename Factory::T, IInfo>;

    /** Every factory starts with its info's default value, changed, so the first intake hands
        it to the DSP. The infos and the lock must outlive the collection. */
    TMTRefCountCaptureObjectFactories(const Containers::IConstVector<IInfo>& infos, Core::ILock* lock)
        : mCount(infos.GetCount() > 0 ? infos.GetCount() : 0), mFactories(new Factory[mCount > 0 ? mCount : 1])
    {
        using Kind = typename Factory::Kind;
        for (int i = 0; i < mCount; ++i)
        {
            Factory& factory = mFactories[i];
            factory.ShareInfo(infos.GetItem(i));
            factory.SetValue(Kind::DefaultOf(factory.GetInfo()));
            factory.SetExternalLock(lock);
        }
    }

    TMTRefCountCaptureObjectFactories(const TMTRefCountCaptureObjectFactories&) = delete;
    TMTRefCountCaptureObjectFactories& operator=(const TMTRefCountCaptureObjectFactories&) = delete;
    ~TMTRefCountCaptureObjectFactories() override = default;

    int GetCount() const override { return mCount; }
    const IFactory& GetItem(int index) const override { return mFactories[index]; }
    IFactory& GetItem(int index) override { return mFactories[index]; }

    /** The owner's and the reader's view. */
    Factory& GetFactory(int index) noexcept { return mFactories[index]; }

    /** [not audio] */
    void ReleaseUnusedValues()
    {
        for (int i = 0; i < mCount; ++i)
            mFactories[i].ReleaseUnusedValues();
    }

private:
    int mCount;
    std::unique_ptr<Factory[]> mFactories;
};

} // namespace Velmor::Audio::Plugin
