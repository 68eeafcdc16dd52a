#pragma once

#include "Velmor/Audio/Plugin/Model/TMTCaptureObjectFactory.h"
#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Containers/IVector.h"

#include <memory>

namespace Velmor::Audio::Plugin
{

/** The output factories of one kind, in the DSP's order, seen by the model as read-only
    factories. Sized once at construction and never resized, so each factory keeps its address
    for the collection's life. The factories describe themselves by the DSP's own infos, which
    must outlive the collection, rather than by copies. */
template <class IInfo, class CInfo = typename DataModel::TCaptureObjectKind<IInfo>::InfoClass>
class TConstMTCaptureObjectFactories
    : public virtual Containers::IVector<
          DataModel::TIConstCaptureObjectFactory<typename DataModel::TCaptureObjectKind<IInfo>::ValueType, IInfo>>
{
public:
    using Factory = TMTCaptureObjectFactory<IInfo, CInfo, true>;
    using IFactory = DataModel::TIConstCaptureObjectFactory<typename Factory::T, IInfo>;

    /** Values is any list of the DSP's output values answering GetCount and GetValue(i), in the
        order of the infos; every factory starts sharing the DSP's value i, changed. The infos
        and the lock must outlive the collection. */
    template <class Values>
    TConstMTCaptureObjectFactories(const Containers::IConstVector<IInfo>& infos, const Values& values,
                                   Core::ILock* lock)
        : mCount(infos.GetCount() > 0 ? infos.GetCount() : 0), mFactories(new Factory[mCount > 0 ? mCount : 1])
    {
        for (int i = 0; i < mCount; ++i)
        {
            Factory& factory = mFactories[i];
            factory.ShareInfo(infos.GetItem(i));
            factory.ShareValue(values.GetValue(i));
            factory.SetExternalLock(lock);
        }
    }

    TConstMTCaptureObjectFactories(const TConstMTCaptureObjectFactories&) = delete;
    TConstMTCaptureObjectFactories& operator=(const TConstMTCaptureObjectFactories&) = delete;
    ~TConstMTCaptureObjectFactories() override = default;

    int GetCount() const override { return mCount; }
    const IFactory& GetItem(int index) const override { return mFactories[index]; }
    IFactory& GetItem(int index) override { return mFactories[index]; }

    /** The owner's view, for ShareValue and PublishChange. */
    Factory& GetFactory(int index) noexcept { return mFactories[index]; }

    /** Publishes every factory whose value changed. [not audio] */
    void PublishChanges()
    {
        for (int i = 0; i < mCount; ++i)
            mFactories[i].PublishChange();
    }

private:
    int mCount;
    std::unique_ptr<Factory[]> mFactories;
};

} // namespace Velmor::Audio::Plugin
