#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObject.h"

#include <cstdint>
#include <memory>

namespace Velmor::AppEngine
{

class CGUISubSkinLightWidget;

/** What a sub-skin shows and holds, as one persistent value: the kind of its source (0 a file,
    1 skin text), the source and the state of its model. Saved form: "srcType" ("file" or
    "string"), "src" and the model state "state". Stored values come from states and presets: a
    source longer than the longest skin the parser reads is refused. */
class CSubSkinPersistentData final : public DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{C01F507E-1AD7-494C-819F-CD269B04257B}";
    static constexpr int kFile = 0;
    static constexpr int kInline = 1;

    explicit CSubSkinPersistentData(DataModel::Objects::ICustomPropertyInitFactory* policy = nullptr);
    CSubSkinPersistentData(const CSubSkinPersistentData& other);
    CSubSkinPersistentData& operator=(const CSubSkinPersistentData&) = delete;
    ~CSubSkinPersistentData() override;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override;
    /** Never equal: a sub-skin's state is not compared, it is written again. */
    bool IsEqual(const IDynamicPropertyValue&) const override { return false; }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** An unknown or missing "srcType" keeps the kind, a missing "src" the source. A source
        beyond the bound or a state that does not read is refused (false) and nothing changes. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    int GetKind() const { return mKind; }
    const char* GetSource() const { return mSource.GetString(); }
    CModelState& GetState() { return *mState; }
    const CModelState& GetState() const { return *mState; }
    void Set(int kind, const char* source);
    /** Kind, source and state of the other; this state keeps its own policy. */
    void CopyFrom(const CSubSkinPersistentData& other);

private:
    int mKind = kFile;
    Core::CCharString mSource;
    std::unique_ptr<CModelState> mState;
};

/** The writable ".persistent_data" of a sub-skin: reading it captures the sub-skin's model only
    when a persistent value changed since the last capture; writing it loads the source it
    carries with its state. A value of another type leaves the sub-skin as it is. [main thread];
    the state listener may run on the thread that changes a persistent value of the sub-skin. */
class CSubSkinPersistentWrapper final
    : public DataModel::TCaptureObject<DataModel::Objects::IConstCustomPropertyInfo,
                                       DataModel::Objects::CCustomPropertyInfo, Core::CEventProvider>,
      public Core::IDisconnect
{
public:
    explicit CSubSkinPersistentWrapper(CGUISubSkinLightWidget& subSkin);
    ~CSubSkinPersistentWrapper() override;
    CSubSkinPersistentWrapper(const CSubSkinPersistentWrapper&) = delete;
    CSubSkinPersistentWrapper& operator=(const CSubSkinPersistentWrapper&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mChanged; }
    void Disconnect() override;

protected:
    const DataModel::Objects::IDynamicPropertyValue& DoGetValue() const override;
    void DoSetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;

private:
    void OnSourceChanged() { mChanged.Notify(); }
    void OnStateChanged();

    CGUISubSkinLightWidget* mSubSkin;
    Core::CEventProvider mChanged;
    Core::TCommand<CSubSkinPersistentWrapper> mSourceListener{this, &CSubSkinPersistentWrapper::OnSourceChanged};
    Core::TCommand<CSubSkinPersistentWrapper> mInlineListener{this, &CSubSkinPersistentWrapper::OnSourceChanged};
    Core::TCommand<CSubSkinPersistentWrapper> mStateListener{this, &CSubSkinPersistentWrapper::OnStateChanged};
    mutable CSubSkinPersistentData mHeld;
    mutable bool mModified = true;
    bool mUpdating = false;
};

} // namespace Velmor::AppEngine
