/*
 * Stores a sub-skin's source and model state as one value and connects that value to a live
 * sub-skin. The wrapper keeps one held copy: reading refreshes it from the sub-skin, and writing
 * copies the new value into it before loading the sub-skin from it. Two flags steer this, one
 * marking the held state as out of date, the other muting that mark while a write is under way.
 * Once disconnected, the wrapper goes on answering with the last held value and ignores writes.
 */
#include "Velmor/Views/SkinUI/CSubSkinPersistentData.h"

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/SkinUI/CGUISubSkinLightWidget.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstring>

namespace Velmor::AppEngine
{

CSubSkinPersistentData::CSubSkinPersistentData(DataModel::Objects::ICustomPropertyInitFactory* policy)
    : mState(std::make_unique<CModelState>(policy))
{
}

// The state is copied in depth, so a clone and its source can change independently.
CSubSkinPersistentData::CSubSkinPersistentData(const CSubSkinPersistentData& other)
    : mKind(other.mKind), mSource(other.mSource), mState(std::make_unique<CModelState>(*other.mState))
{
}

CSubSkinPersistentData::~CSubSkinPersistentData() = default;

void* CSubSkinPersistentData::QueryInterface(const char* interfaceId)
{
    return interfaceId != nullptr && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

const void* CSubSkinPersistentData::QueryInterface(const char* interfaceId) const
{
    return interfaceId != nullptr && std::strcmp(interfaceId, ClassId) == 0 ? this : nullptr;
}

DataModel::Objects::IDynamicPropertyValue* CSubSkinPersistentData::Clone() const
{
    return new CSubSkinPersistentData(*this);
}

void CSubSkinPersistentData::Set(int kind, const char* source)
{
    // Kinds other than kInline fall back to kFile, so a value of 7 is stored as 0. A null source
    // becomes empty text.
    mKind = kind == kInline ? kInline : kFile;
    mSource = source != nullptr ? source : "";
}

void CSubSkinPersistentData::CopyFrom(const CSubSkinPersistentData& other)
{
    if (&other == this)
        return;
    mKind = other.mKind;
    mSource = other.mSource;
    // The copy brings the other's policy along, so this object's own is put back before the old
    // state, which still holds it, is replaced.
    auto state = std::make_unique<CModelState>(*other.mState);
    state->SetCustomPropertyInitFactory(mState->GetCustomPropertyInitFactory());
    mState = std::move(state);
}

bool CSubSkinPersistentData::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool ok = true;
    if (mKind == kFile || mKind == kInline)
        ok = stream.WriteString("srcType", mKind == kFile ? "file" : "string");
    // Written even if the kind failed, as is the state below; a single failure still makes the
    // answer false.
    ok = stream.WriteString("src", mSource.GetString()) && ok;
    ok = stream.WriteObject("state", *mState) && ok;
    return ok;
}

bool CSubSkinPersistentData::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Works on locals until the record is accepted, so a refusal further down has nothing to undo.
    int kind = mKind;
    char* type = nullptr;
    if (stream.ReadString("srcType", type) && type != nullptr)
    {
        if (std::strcmp(type, "file") == 0)
            kind = kFile;
        else if (std::strcmp(type, "string") == 0)
            kind = kInline;
    }
    // The text read belongs to this method. Deleting null is harmless, so a missing "srcType"
    // needs no branch.
    delete[] type;

    char* text = nullptr;
    const bool hasSource = stream.ReadString("src", text) && text != nullptr;
    const std::unique_ptr<char[]> source(hasSource ? text : nullptr);
    if (!hasSource)
        delete[] text;
    // A stored source is a skin's text or path from outside: no longer than a skin file may be.
    if (hasSource && static_cast<std::int64_t>(std::strlen(source.get())) > CSkinParser::CLimits().maxFileBytes)
        return false;

    CModelState state(mState->GetCustomPropertyInitFactory());
    // Read apart: a state that does not read leaves the held one as it was.
    const bool hasState = stream.ReadObject("state", state);
    // A record that is refused changes nothing: not the kind, not the source.
    if (!((hasSource && hasState) || stream.GetModeFlag()))
        return false;
    mKind = kind;
    if (hasSource)
        mSource = source.get();
    if (hasState)
        mState = std::make_unique<CModelState>(state);
    return true;
}

// ---- the wrapper ----

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CGUISubSkinLightWidget& subSkin)
    : mSubSkin(&subSkin), mHeld(subSkin.GetSkinData().GetModel().GetCustomPropertyInitFactory())
{
    // Disconnect removes these three listeners again; they point into this object, so none may
    // stay registered after it is gone.
    subSkin.GetSourceChangedEvent().AddListener(mSourceListener);
    subSkin.GetInlineChangedEvent().AddListener(mInlineListener);
    subSkin.GetSkinData().GetModel().GetStateChangedEvent().AddListener(mStateListener);
}

CSubSkinPersistentWrapper::~CSubSkinPersistentWrapper()
{
    Disconnect();
}

void CSubSkinPersistentWrapper::Disconnect()
{
    // Makes a second call harmless, as happens when the destructor follows an explicit Disconnect.
    if (mSubSkin == nullptr)
        return;
    mSubSkin->GetSourceChangedEvent().PurgeListener(&mSourceListener);
    mSubSkin->GetInlineChangedEvent().PurgeListener(&mInlineListener);
    mSubSkin->GetSkinData().GetModel().GetStateChangedEvent().PurgeListener(&mStateListener);
    mSubSkin = nullptr;
}

void CSubSkinPersistentWrapper::OnStateChanged()
{
    // Changes caused by DoSetValue's own load do not mark the held state as out of date, but
    // listeners are told in either case.
    if (!mUpdating)
        mModified = true;
    mChanged.Notify();
}

const DataModel::Objects::IDynamicPropertyValue& CSubSkinPersistentWrapper::DoGetValue() const
{
    if (mSubSkin == nullptr)
        return mHeld;
    if (mModified)
    {
        // Emptied first, so that values from the previous capture do not linger beside the new
        // ones.
        mHeld.GetState().Clear();
        mSubSkin->GetSkinData().GetModel().CaptureState(mHeld.GetState(), nullptr, false);
        mModified = false;
    }
    // Refreshed on each read, because the source listeners only notify and do not set mModified.
    mHeld.Set(mSubSkin->GetSourceKind(), mSubSkin->GetSource());
    return mHeld;
}

void CSubSkinPersistentWrapper::DoSetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
    const auto* data = static_cast<const CSubSkinPersistentData*>(value.QueryInterface(CSubSkinPersistentData::ClassId));
    // A value of another type says nothing about this sub-skin: it stays as it is.
    if (mSubSkin == nullptr || data == nullptr)
        return;
    mUpdating = true;
    // Copied before loading because SetSource is given pointers into mHeld, not into the caller's
    // value. Afterwards mHeld matches what was written, so the next read needs no capture.
    mHeld.CopyFrom(*data);
    mSubSkin->SetSource(mHeld.GetSource(), mHeld.GetKind(), &mHeld.GetState());
    mModified = false;
    mUpdating = false;
}

namespace
{
// Initialised at program start for its side effect: registering the class lets the object factory
// create this type.
const bool gSubSkinDataRegistered =
    Runtime::RegisterClass<CSubSkinPersistentData, DataModel::Objects::IDynamicPropertyValue>();
} // namespace

} // namespace Velmor::AppEngine
