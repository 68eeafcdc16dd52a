#pragma once

#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectKind.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectFactory.h"

#include <memory>
#include <type_traits>

namespace Velmor::Audio::Plugin::Detail
{

/** A plug-in's cross-thread value source seen as a read-only model object, so that a timer
    proxy can stand for it. Each read takes a fresh copy from the factory and keeps it until the
    next read; a factory that has nothing yet reads as the info's default. The factory is
    borrowed and must outlive the object. Reader's thread only. */
template <class T, class IInfo>
class TConstFactoryCaptureObject : public virtual DataModel::TIConstCaptureObject<T, IInfo>
{
public:
    using IFactory = DataModel::TIConstCaptureObjectFactory<T, IInfo>;

    explicit TConstFactoryCaptureObject(IFactory& factory) : mFactory(factory) {}
    TConstFactoryCaptureObject(const TConstFactoryCaptureObject&) = delete;
    TConstFactoryCaptureObject& operator=(const TConstFactoryCaptureObject&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return mFactory.GetValueChangedEventProvider(); }

    T GetValue() const override
    {
        auto* created = mFactory.CreateValue();
        if constexpr (std::is_pointer_v<T>)
        {
            mText.reset(created);
            return mText.get();
        }
        else
        {
            if (created != nullptr)
                mCopy.reset(created);
            if (mCopy == nullptr)
                return DataModel::TCaptureObjectKind<IInfo>::DefaultOf(mFactory.GetInfo());
            return *mCopy;
        }
    }

    const IInfo& GetInfo() const override { return mFactory.GetInfo(); }
    const DataModel::IConstObjectInfo& GetObjectInfo() const override { return mFactory.GetObjectInfo(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return mFactory.GetBeginCaptureEventProvider(); }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return mFactory.GetEndCaptureEventProvider(); }
    bool IsCapturing() const override { return mFactory.IsCapturing(); }

private:
    using Object = std::remove_cv_t<std::remove_reference_t<T>>;

    IFactory& mFactory;
    mutable std::unique_ptr<char[]> mText;
    mutable std::unique_ptr<Object> mCopy;
};

/** The writable form: writes and gestures go to the factory at once. */
template <class T, class IInfo>
class TFactoryCaptureObject final : public TConstFactoryCaptureObject<T, IInfo>,
                                    public virtual DataModel::TICaptureObject<T, IInfo>
{
public:
    using IFactory = DataModel::TICaptureObjectFactory<T, IInfo>;

    explicit TFactoryCaptureObject(IFactory& factory)
        : TConstFactoryCaptureObject<T, IInfo>(factory), mWritable(factory)
    {
    }

    void SetValue(T value) override { mWritable.SetValue(value); }
    void BeginCapture() override { mWritable.BeginCapture(); }
    void EndCapture() override { mWritable.EndCapture(); }

private:
    IFactory& mWritable;
};

} // namespace Velmor::Audio::Plugin::Detail
