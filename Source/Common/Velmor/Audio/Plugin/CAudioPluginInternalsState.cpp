// The plug-in state and the presets of the internals.
#include "Velmor/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/IPluginGUI.h"
#include "Velmor/Audio/Plugin/PresetFolderScan.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/TextFunctions.h"
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"
#include "Velmor/Serialization/CEmptyDataObject.h"
#include "Velmor/Serialization/CXmlDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/System/FolderList.h"

#include <cstdio>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{
const Containers::IConstNamedAttributes* ContextOf(const void* context)
{
    return static_cast<const Containers::IConstNamedAttributes*>(context);
}

const char* SituationOf(const void* context)
{
    const Containers::IConstNamedAttributes* attributes = ContextOf(context);
    return attributes != nullptr ? attributes->GetValue("ApplicativeContext") : nullptr;
}

bool IsSituation(const void* context, const char* situation)
{
    return Core::AreStringsEqual(SituationOf(context), situation);
}

std::string ItemKey(const char* prefix, int index)
{
    return std::string(prefix) + std::to_string(index);
}

/** "inputParams": "count", then p0, p1, ... over the host's adapters. */
class CInputParamsSerializer final : public Serialization::ISerializable
{
public:
    explicit CInputParamsSerializer(CAudioPluginInternalsBase::IParamAdapters& params) : mParams(params) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        const auto* context = ContextOf(stream.GetContext());
        const auto& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
        bool ok = stream.WriteInt("count", mParams.GetCount());
        for (int i = 0; i < mParams.GetCount(); ++i)
        {
            const auto& param = mParams.GetItem(i);
            if (policy.ShouldSaveObject(context, &param.GetObjectInfo()))
                ok &= stream.WriteDouble(ItemKey("p", i).c_str(), param.GetValue());
        }
        return ok;
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        if (mParams.GetCount() == 0)
            return true;
        const auto* context = ContextOf(stream.GetContext());
        const auto& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
        int count = 0;
        const bool found = stream.ReadInt("count", count);
        for (int i = 0; i < mParams.GetCount(); ++i)
        {
            auto& param = mParams.GetItem(i);
            if (!policy.ShouldLoadObject(context, &param.GetObjectInfo()))
                continue;
            double value = 0.0;
            if (stream.ReadDouble(ItemKey("p", i).c_str(), value))
                param.SetValue(value);
            else if (!stream.GetModeFlag())
                param.SetValue(param.GetInfo().GetDefaultValue());
        }
        return found || stream.GetModeFlag();
    }

private:
    CAudioPluginInternalsBase::IParamAdapters& mParams;
};

/** "inputStrings": "count", then s0, s1, ... over the input string factories. */
class CInputStringsSerializer final : public Serialization::ISerializable
{
public:
    explicit CInputStringsSerializer(CAudioPluginInternalsBase::CInputStrings& strings) : mStrings(strings) {}

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override
    {
        const auto* context = ContextOf(stream.GetContext());
        const auto& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
        bool ok = stream.WriteInt("count", mStrings.GetCount());
        for (int i = 0; i < mStrings.GetCount(); ++i)
        {
            auto& factory = mStrings.GetFactory(i);
            if (!policy.ShouldSaveObject(context, &factory.GetObjectInfo()))
                continue;
            char* text = factory.CreateValue();
            ok &= stream.WriteString(ItemKey("s", i).c_str(), text != nullptr ? text : "");
            delete[] text;
        }
        return ok;
    }

    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
    {
        const auto* context = ContextOf(stream.GetContext());
        const auto& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
        int count = 0;
        const bool found = stream.ReadInt("count", count);
        for (int i = 0; i < mStrings.GetCount(); ++i)
        {
            auto& factory = mStrings.GetFactory(i);
            if (!policy.ShouldLoadObject(context, &factory.GetObjectInfo()))
                continue;
            char* text = nullptr;
            if (stream.ReadString(ItemKey("s", i).c_str(), text))
                factory.AdoptValue(text);
            else if (!stream.GetModeFlag())
                factory.SetValue(DataModel::TCaptureObjectKind<DataModel::Objects::IConstStringInfo>::DefaultOf(
                    factory.GetInfoObject()));
        }
        return found || stream.GetModeFlag();
    }

private:
    CAudioPluginInternalsBase::CInputStrings& mStrings;
};

/** The "model" entry: empty until the model holder writes its record. */
class CEmptyObject final : public Serialization::ISerialize
{
public:
    bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
};

/** Runs a plug-in GUI's state through WriteObject and ReadObject. */
class CGUIState final : public Serialization::ISerializable
{
public:
    explicit CGUIState(IPluginGUI& gui) : mGUI(gui) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return mGUI.SerializeTo(stream); }
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return mGUI.DeSerializeFrom(stream); }

private:
    IPluginGUI& mGUI;
};

System::CFolderList PresetRoots(const IAudioPluginDataPath& paths)
{
    System::CFolderList roots;
    roots.emplace_back(paths.GetFactoryPresetsFolderPath());
    roots.emplace_back(paths.GetUserPresetsFolderPath());
    for (System::CFilePath& root : roots)
        root.Normalize();
    return roots;
}

char* FileNameWithoutExtension(const char* path)
{
    return System::CFilePath(path).GetFileNameWithoutExtension();
}
} // namespace

// The plug-in state.

bool CAudioPluginInternalsBase::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 4);
    const bool preset = IsSituation(stream.GetContext(), "Preset");
    if (!preset)
    {
        mPresetsLock.Lock();
        ok &= stream.WriteString("progName", mPresetName.GetString());
        System::CFilePath path(mPresetPath.GetString());
        const int root = path.IsEmpty() ? -1 : System::FindFolderOfPath(PresetRoots(mConfig.GetPaths()), path);
        path.ConvertBackslashes();
        ok &= stream.WriteString("currentPresetFilePath", path.GetPath());
        ok &= stream.WriteInt("currentPresetFileRoot", root);
        mPresetsLock.Unlock();
    }
    auto* self = const_cast<CAudioPluginInternalsBase*>(this);
    ok &= stream.WriteBool("MIDIInputDefault", mUseGlobalInputCC.GetValue());
    ok &= stream.WriteBool("MIDIOutputDefault", mUseGlobalOutputCC.GetValue());
    if (!preset)
        ok &= stream.WriteInt("MIDIProgramChangeChannel", mProgramChangeChannel.GetValue());
    if (mInputAdapters != nullptr && mInputAdapters->GetCount() > 0)
        ok &= stream.WriteObject("inputParams", CInputParamsSerializer(*mInputAdapters));
    if (mInputStrings.GetCount() > 0)
        ok &= stream.WriteObject("inputStrings", CInputStringsSerializer(self->mInputStrings));
    if (mMultiThreadProtection && mDSP)
        if (Serialization::ISerializable* internal = self->mDSP->GetInternalState())
        {
            self->LockProcessing();
            ok &= stream.WriteObject("internalDSPState", *internal);
            self->UnlockProcessing();
        }
    ok &= stream.WriteObject("model", CEmptyObject());
    if (mGUI)
        ok &= stream.WriteObject("GUI", CGUIState(*mGUI));
    return ok;
}

void CAudioPluginInternalsBase::ReadPresetIdentity(const Serialization::IReadDataStream& stream)
{
    bool pathChanged = false;
    bool nameChanged = false;
    mPresetsLock.Lock();
    char* name = nullptr;
    if (stream.ReadString("progName", name))
    {
        nameChanged = !Core::AreStringsEqual(name, mPresetName.GetString());
        mPresetName = name;
        delete[] name;
    }
    char* read = nullptr;
    if (stream.ReadString("currentPresetFilePath", read))
    {
        const System::CFolderList roots = PresetRoots(mConfig.GetPaths());
        System::CFilePath current(mPresetPath.GetString());
        int rootIndex = current.IsEmpty() ? -1 : System::FindFolderOfPath(roots, current);
        (void)stream.ReadInt("currentPresetFileRoot", rootIndex);
        System::CFilePath path(read);
        delete[] read;
        path.Normalize();
        System::CFilePath resolved = path;
        if (!resolved.IsEmpty() && !resolved.IsAbsolute())
            System::ResolvePathInFolders(roots, resolved, false, rootIndex >= 0 && rootIndex < 2 ? rootIndex : 0);
        if (!resolved.IsEmpty() && mOptions.startPresetMode != 0 && !System::CFilePath::Exists(resolved.GetPath()))
        {
            System::CFolderList factory;
            factory.emplace_back(mConfig.GetPaths().GetFactoryPresetsFolderPath());
            factory.back().Append("Factory Presets");
            factory.back().Normalize();
            System::CFilePath retry = path;
            if (System::ResolvePathInFolders(factory, retry, true, 0) >= 0)
                resolved = retry;
        }
        pathChanged = !Core::AreStringsEqual(resolved.GetPath(), mPresetPath.GetString());
        mPresetPath = resolved.GetPath();
    }
    else if (!stream.GetModeFlag())
    {
        pathChanged = mPresetPath.GetLength() > 0;
        mPresetPath = "";
    }
    mPresetsLock.Unlock();
    if (pathChanged)
        UpdateCurrentPresetIndex();
    else if (nameChanged)
        mPresetChanged.Notify();
}

bool CAudioPluginInternalsBase::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    const void* context = stream.GetContext();
    mRestoring.store(true);
    std::fill(mLastOutputCC.begin(), mLastOutputCC.end(), -1);
    if (mGUI)
        mGUI->BeginStateLoad();
    int version = 0;
    if (!stream.ReadInt("version", version))
        version = 0;
    if (mInputAdapters != nullptr)
        for (int i = 0; i < mInputAdapters->GetCount(); ++i)
            mInputAdapters->GetItem(i).BeginCapture();
    for (int i = 0; i < mInputStrings.GetCount(); ++i)
        mInputStrings.GetFactory(i).BeginCapture();

    if (!IsSituation(context, "Preset") && !IsSituation(context, "Init"))
        ReadPresetIdentity(stream);

    CAudioPluginDefaultSettings& settings = mConfig.GetSettings();
    bool useDefault = mUseGlobalInputCC.GetValue();
    (void)stream.ReadBool("MIDIInputDefault", useDefault);
    mUseGlobalInputCC.SetValue(useDefault);
    if (useDefault)
        settings.GetInputCCSettings(mMIDIController.GetInputCCSettings());
    useDefault = mUseGlobalOutputCC.GetValue();
    (void)stream.ReadBool("MIDIOutputDefault", useDefault);
    mUseGlobalOutputCC.SetValue(useDefault);
    if (useDefault)
        settings.GetOutputCCSettings(mMIDIController.GetOutputCCSettings());

    if (!IsSituation(context, "Preset"))
    {
        int channel = mProgramChangeChannel.GetValue();
        if (!stream.ReadInt("MIDIProgramChangeChannel", channel) && !partial &&
            !Core::AreStringsEqual(mFormatName.GetString(), "SelfBuiltin"))
            channel = settings.GetProgramChangeChannel();
        mProgramChangeChannel.SetValue(channel);
    }

    const Serialization::CEmptyDataObject empty(partial, context);
    if (mInputAdapters != nullptr && mInputAdapters->GetCount() > 0)
    {
        CInputParamsSerializer params(*mInputAdapters);
        if (!stream.ReadObject("inputParams", params) && !partial)
            (void)params.DeSerializeFrom(empty);
    }
    if (version > 2 || partial)
    {
        if (mInputStrings.GetCount() > 0)
        {
            CInputStringsSerializer strings(mInputStrings);
            if (!stream.ReadObject("inputStrings", strings) && !partial)
                (void)strings.DeSerializeFrom(empty);
        }
    }
    else
        ResetInputObjectsToDefaults();

    bool internalRead = false;
    if (mMultiThreadProtection && mDSP && (version > 3 || partial))
        if (Serialization::ISerializable* internal = mDSP->GetInternalState())
        {
            LockProcessing();
            internalRead = stream.ReadObject("internalDSPState", *internal);
            UnlockProcessing();
        }

    if (mGUI)
    {
        CGUIState gui(*mGUI);
        if (!stream.ReadObject("GUI", gui) && !partial)
            (void)gui.DeSerializeFrom(empty);
        mGUI->EndStateLoad();
    }
    for (int i = 0; i < mInputStrings.GetCount(); ++i)
        mInputStrings.GetFactory(i).EndCapture();
    if (mInputAdapters != nullptr)
        for (int i = 0; i < mInputAdapters->GetCount(); ++i)
            mInputAdapters->GetItem(i).EndCapture();
    if (internalRead && mDirtyListener != nullptr)
        mDirtyListener->Execute();
    mRestoring.store(false);
    return true;
}

// Presets.

int CAudioPluginInternalsBase::FindRootOf(System::CFilePath& path) const
{
    return System::FindFolderOfPath(PresetRoots(mConfig.GetPaths()), path);
}

void CAudioPluginInternalsBase::RescanPresets()
{
    mPresetsLock.Lock();
    mUserPresets.Clear();
    mUserTree.Clear();
    mBankStarts.clear();
    const int factoryCount = mFactoryPresets.GetCount();
    ScanPresetFolder(mConfig.GetPaths().GetUserPresetsFolderPath(), mUserTree, mUserPresets, this, factoryCount,
                     &mBankStarts);
    mDefaultPreset = nullptr;
    const auto& items = mUserTree.GetItems();
    for (int i = 0; i < items.GetCount() && mDefaultPreset == nullptr; ++i)
    {
        CXMLPresetFile& file = mUserPresets.GetFile(items.GetItem(i));
        if (Core::AreStringsEqual(file.GetName(), "Default"))
            mDefaultPreset = &file;
    }
    for (int i = factoryCount - 1; i >= 0 && mDefaultPreset == nullptr; --i)
        if (Core::AreStringsEqual(mFactoryPresets.GetFile(i).GetName(), "Default"))
            mDefaultPreset = &mFactoryPresets.GetFile(i);
    mPresetsLock.Unlock();
    UpdateCurrentPresetIndex();
}

char* CAudioPluginInternalsBase::GetCurrentPresetName() const
{
    mPresetsLock.Lock();
    char* copy = Core::NewCharBuffer(mPresetName.GetString());
    mPresetsLock.Unlock();
    return copy;
}

char* CAudioPluginInternalsBase::GetCurrentPresetPath() const
{
    mPresetsLock.Lock();
    char* copy = Core::NewCharBuffer(mPresetPath.GetString());
    mPresetsLock.Unlock();
    return copy;
}

void CAudioPluginInternalsBase::SetCurrentPresetPath(const char* path)
{
    mPresetsLock.Lock();
    mPresetPath = path != nullptr ? path : "";
    UpdateCurrentPresetIndex();
    mPresetsLock.Unlock();
}

void CAudioPluginInternalsBase::UpdateCurrentPresetIndex()
{
    int index = -1;
    mPresetsLock.Lock();
    if (mPresetPath.GetLength() > 0)
    {
        System::CFilePath relative(mPresetPath.GetString());
        const int root = FindRootOf(relative);
        const Detail::CPresetList* list = root == 0 ? &mFactoryPresets : (root == 1 ? &mUserPresets : nullptr);
        for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
            if (Core::AreStringsEqual(list->GetFile(i).GetPath().GetPath(), mPresetPath.GetString()))
            {
                index = list->GetFile(i).GetIndex();
                break;
            }
    }
    mPresetsLock.Unlock();
    SetCurrentPresetIndex(index);
}

void CAudioPluginInternalsBase::SetCurrentPresetIndex(int index)
{
    mPresetsLock.Lock();
    mPresetIndex.store(index);
    const int factoryCount = mFactoryPresets.GetCount();
    const int userCount = mUserPresets.GetCount();
    if (index < 0)
    {
        mBank.store(0);
        if (mPresetPath.GetLength() > 0)
        {
            char* name = FileNameWithoutExtension(mPresetPath.GetString());
            mPresetName = name != nullptr ? name : "";
            delete[] name;
        }
    }
    else if (index < factoryCount)
    {
        mBank.store(0);
        mPresetName = mFactoryPresets.GetFile(index).GetName();
    }
    else if (index - factoryCount < userCount)
    {
        mPresetName = mUserPresets.GetFile(index - factoryCount).GetName();
        int bank = 0;
        while (bank < static_cast<int>(mBankStarts.size()) && mBankStarts[static_cast<size_t>(bank)] <= index)
            ++bank;
        mBank.store(bank);
    }
    else
        mBank.store(0);
    mPresetsLock.Unlock();
    mPresetChanged.Notify();
}

void CAudioPluginInternalsBase::LoadPresetAtIndex(int index)
{
    mPresetsLock.Lock();
    const int factoryCount = mFactoryPresets.GetCount();
    const int total = factoryCount + mUserPresets.GetCount();
    int target = index;
    if (index >= total)
        target = 0;
    else if (index < 0)
        target = total > 0 ? total - 1 : 0;
    if (target < factoryCount)
        (void)mFactoryPresets.GetFile(target).Load();
    else if (target - factoryCount < mUserPresets.GetCount())
        (void)mUserPresets.GetFile(target - factoryCount).Load();
    else
    {
        mPresetsLock.Unlock();
        SetCurrentPresetIndex(target);
        return;
    }
    mPresetsLock.Unlock();
}

bool CAudioPluginInternalsBase::LoadPresetFileAt(const char* path, const char* context, int index)
{
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset");
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&attributes));
    // Any other document is not a preset: reading it would reset every value.
    if (path == nullptr || !document.LoadFile(path) || !Core::AreStringsEqual(document.GetRootName(), "Preset"))
        return false;
    mPresetsLock.Lock();
    mPresetPath = path;
    mPresetsLock.Unlock();
    if (index < 0)
        UpdateCurrentPresetIndex();
    else
        SetCurrentPresetIndex(index);
    const bool result = DeSerializeFrom(document);
    mPresetChanged.Notify();
    return result;
}

bool CAudioPluginInternalsBase::LoadPresetFile(const char* path, const char* context)
{
    return LoadPresetFileAt(path, context, -1);
}

bool CAudioPluginInternalsBase::SavePresetFile(const char* path, const char* context)
{
    if (path == nullptr)
        return false;
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset");
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&attributes));
    bool saved = !mOptions.stateSavingEnabled || SerializeTo(document);
    saved = saved && document.SaveFile(path);
    // The current preset becomes the file only once it exists.
    if (saved)
    {
        mPresetsLock.Lock();
        char* name = FileNameWithoutExtension(path);
        mPresetName = name != nullptr ? name : "";
        delete[] name;
        mPresetPath = path;
        mPresetsLock.Unlock();
    }
    RescanPresets();
    mPresetChanged.Notify();
    return saved;
}

bool CAudioPluginInternalsBase::SaveDefaultPreset()
{
    System::CFilePath path(mConfig.GetPaths().GetUserPresetsFolderPath());
    path.Append("Default.preset");
    return SavePresetFile(path.GetPath(), "Init");
}

bool CAudioPluginInternalsBase::LoadInitState()
{
    mPresetsLock.Lock();
    CXMLPresetFile* preset = mDefaultPreset;
    const bool loaded = preset != nullptr && preset->LoadWithContext("Init");
    mPresetsLock.Unlock();
    if (!loaded)
        ResetToInitState();
    return true;
}

void CAudioPluginInternalsBase::DeleteDefaultPreset()
{
    System::CFilePath path(mConfig.GetPaths().GetUserPresetsFolderPath());
    path.Append("Default.preset");
    std::remove(path.GetPath());
    RescanPresets();
}

} // namespace Velmor::Audio::Plugin
