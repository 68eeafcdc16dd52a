// PARAM, STRING and PROPERTY, the id-list elements, and the attribute readers every element of the model
// language shares.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"
#include "Velmor/AppEngine/ParamAttributes.h"

#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamTextEnumValueBuilderString.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Velmor/Runtime/CObjectsFactory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace Velmor::AppEngine
{

namespace
{

using DataModel::Objects::EParamType;

// Iterates over exactly one name. It starts in the done state, so GetValue gives null until First
// is called, and Next or Close ends it again. The name is kept as a bare pointer, so the string
// behind it must outlive the iterator.
class COneNameIterator final : public Containers::IConstValueIterator<const char*>
{
public:
    explicit COneNameIterator(const char* name) : mName(name) {}
    bool IsDone() const override { return mDone; }
    void Close() override { mDone = true; }
    void First() override { mDone = false; }
    void Next() override { mDone = true; }
    const char* GetValue() const override { return mDone ? nullptr : mName; }

private:
    const char* mName;
    bool mDone = true;
};

/** Answers one name with a new file loader of a registered class. */
class CNamedLoaderFactory final : public Runtime::IClonableNamedObjectsFactory
{
public:
    CNamedLoaderFactory(std::string name, std::string classId) : mName(std::move(name)), mClassId(std::move(classId)) {}
    void* GetObject(const char* name, const char* interfaceId, void* /*extra*/) const override
    {
        // Any other name or interface id gives null, so a caller has to be ready for no object.
        return HasObject(name, interfaceId) ? Runtime::CreateObject(mClassId.c_str(), interfaceId) : nullptr;
    }
    bool HasObject(const char* name, const char* interfaceId) const override
    {
        return name != nullptr && interfaceId != nullptr && mName == name &&
               std::strcmp(interfaceId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId) == 0;
    }
    Containers::IConstValueIterator<const char*>* GetNames() const override
    {
        // The iterator points into this factory's mName and must not be used after the factory is
        // gone.
        return new COneNameIterator(mName.c_str());
    }
    IClonableNamedObjectsFactory* Clone() const override { return new CNamedLoaderFactory(mName, mClassId); }

private:
    std::string mName;
    std::string mClassId;
};

/** <id>.value_format: the number format of a parameter's text as a writable string. The
    converter belongs to the parameter's enumeration builder, which the model releases later. */
class CValueFormatString final : public DataModel::Objects::CCaptureString
{
public:
    // The text starts as the format the converter holds at this moment, so the converter has to be
    // set up before this object is made.
    explicit CValueFormatString(DataModel::Objects::CParamValueToText& converter)
        : CCaptureString(converter.GetValueFormat()), mConverter(converter)
    {
    }

protected:
    // Keeps the stored text and the converter in step: each stored text is also passed on as the
    // number format, with null turned into an empty format. The converter is held by reference and
    // must still exist whenever text is stored.
    void StoreText(const char* text) override
    {
        CCaptureString::StoreText(text);
        mConverter.SetValueFormat(text != nullptr ? text : "");
    }

private:
    DataModel::Objects::CParamValueToText& mConverter;
};

// Accepts text made only of the listed characters, so "0.00" and "#.##" pass, while "%.1f" fails
// on the percent sign and the f. An empty text passes, because there is no character to reject.
// The pointer must not be null.
bool IsValidValueFormat(const char* text)
{
    return std::all_of(text, text + std::strlen(text),
                       [](char c) { return c != '\0' && std::strchr(".#+- 0123456789", c) != nullptr; });
}

// Joins prefix and attribute name without adding a separator, so "x." and "max" give "x.max". A
// null prefix counts as empty; the name must not be null.
std::string Prefixed(const char* prefix, const char* name)
{
    return std::string(prefix != nullptr ? prefix : "") + name;
}

} // namespace

namespace Detail
{

// Has three outcomes: false with a logged message for a missing or empty id, true with create
// false for an id nobody required, and true with create true when the object must be built. The
// Create functions turn the first into failure and the second into success. The id points at the
// attribute's own text and is not a copy.
bool CModelBuildState::CheckObjectId(const Attributes& attributes, const char* emptyMessage, const char*& id,
                                     bool& create) const
{
    create = false;
    id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        Log(0, emptyMessage);
        return false;
    }
    create = mRequiredIds->IsObjectIdIncluded(id);
    return true;
}

// Records the flags of an object that has just been created. CollectObjectId looks at the same two
// attributes in the pre-parse pass and requires the object, so a flagged one is not skipped before
// it gets here.
void CModelBuildState::RegisterFlags(const Attributes& attributes, const char* id)
{
    if (Containers::IsAttributeTrue(attributes, "persistent"))
        AddPersistentObjectId(id);
    if (Containers::IsAttributeTrue(attributes, "exposed"))
        mScriptIds->AddObjectId(id);
}

// Reads the attributes common to all object infos. The prefix is empty for the element itself and
// ends in a dot for a sub-object. Missing attributes leave the info as it was; only a missing or
// unregistered file loader makes the result false.
bool CModelBuildState::ReadObjectInfoAttributes(DataModel::CObjectInfo& info, const Attributes& attributes,
                                                const char* prefix)
{
    bool ok = true;
    auto value = [&](const char* name) { return attributes.GetValue(Prefixed(prefix, name).c_str()); };
    if (const char* name = value("name"); name != nullptr)
        info.SetName(name);
    if (const char* comment = value("comment"); comment != nullptr)
        info.SetComment(comment);

    DataModel::Objects::CMTSharedMetadata metadata;
    // Tracks whether anything was added, so that info without such attributes keeps the metadata
    // it already has.
    bool any = false;
    // No attribute and "never" both add nothing, and "always" adds a constant lock. Any other text
    // adds a locked parameter, with true passed only for "true" or "1"; so "false" still adds one,
    // unlike "never".
    if (const char* locked = value("locked"); locked != nullptr && std::strcmp(locked, "never") != 0)
    {
        if (std::strcmp(locked, "always") == 0)
            metadata.AddConstLockedParam();
        else
            metadata.AddLockedParam(std::strcmp(locked, "true") == 0 || std::strcmp(locked, "1") == 0);
        any = true;
    }
    // An empty lock_context still counts as given, whereas an empty persistence_context below is
    // ignored.
    if (const char* context = value("lock_context"); context != nullptr)
    {
        metadata.AddLockContextString(context);
        any = true;
    }
    if (const char* context = value("persistence_context"); context != nullptr && *context != '\0')
    {
        metadata.AddPersistenceContextString(context);
        any = true;
    }
    if (const char* types = value("load_file_types"); types != nullptr && *types != '\0')
    {
        CSkinModelFactory::ForEachListItem(types, [&](const std::string& item) {
            // Turns a file pattern into the start of an attribute name: "*.*" becomes ANY, "*.wav"
            // becomes wav, and a plain "wav" stays as it is. With an empty prefix the loader class
            // for "*.wav" is then looked up in wav_file_loader.
            const std::string key = item == "*.*" ? "ANY" : item.rfind("*.", 0) == 0 ? item.substr(2) : item;
            const std::string attribute = Prefixed(prefix, (key + "_file_loader").c_str());
            const char* loader = attributes.GetValue(attribute.c_str());
            if (loader == nullptr || *loader == '\0')
            {
                // A bad item is logged and marks the result as failed, but the remaining items are
                // still handled, so one run reports all of them.
                Log(0, "missing " + attribute + " attribute");
                ok = false;
            }
            else if (Runtime::IsObjectFactoryRegistered(loader,
                                                        DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId))
            {
                // The factory answers to the full attribute name, prefix included, so a later
                // lookup must use that same name.
                metadata.AddMetadataFactory(CNamedLoaderFactory(attribute, loader));
                any = true;
            }
            else
            {
                Log(0, std::string(loader) + ": invalid file loader type");
                ok = false;
            }
        });
    }
    if (any)
        info.SetMetadata(&metadata);
    return ok;
}

// Adds the dot between the sub-object's name and the attribute, so the name "x" reads "x.name",
// "x.comment" and so on.
bool CModelBuildState::ReadSubObjectInfoAttributes(DataModel::CObjectInfo& info, const Attributes& attributes,
                                                   const char* name)
{
    return ReadObjectInfoAttributes(info, attributes, (std::string(name) + ".").c_str());
}

// Reads the range and default of a parameter info that is part of another object. Each missing
// attribute falls back to the value the info already holds, so defaults set beforehand survive.
bool CModelBuildState::ReadParamInfoAttributes(DataModel::Objects::CParamInfo& info, const Attributes& attributes,
                                               const char* name)
{
    const bool ok = ReadSubObjectInfoAttributes(info, attributes, name);
    const std::string base(name);
    info.SetMaxValue(Containers::GetDoubleAttribute(attributes, (base + ".max").c_str(), info.GetMaxValue()));
    info.SetMinValue(Containers::GetDoubleAttribute(attributes, (base + ".min").c_str(), info.GetMinValue()));
    info.SetDefaultValue(
        Containers::GetDoubleAttribute(attributes, (base + ".default").c_str(), info.GetDefaultValue()));
    return ok;
}

// Returns true even for a bad format, which is only a warning and leaves the converter's format
// alone. A missing value_format or content also keeps what the converter has, but the settings
// below are written each time, with false or -1 when their attribute is missing.
bool CModelBuildState::ReadValueFormatAttributes(DataModel::Objects::CParamValueToText& valueToText,
                                                 const Attributes& attributes)
{
    if (const char* format = attributes.GetValue("value_format"); format != nullptr)
    {
        if (IsValidValueFormat(format))
            valueToText.SetValueFormat(format);
        else
            Log(1, std::string(mParser->GetCurrentElementName()) + ", '" + format +
                       "' : Invalid value format. Using default.");
    }
    if (const char* content = attributes.GetValue("content"); content != nullptr)
        valueToText.SetContent(content);
    valueToText.SetValueSuffix(Containers::IsAttributeTrue(attributes, "value_suffix"));
    valueToText.SetDropTrailingZeros(Containers::IsAttributeTrue(attributes, "drop_trailing_zeros"));
    valueToText.SetSignificantDigits(Containers::GetIntAttribute(attributes, "significant_digits", -1));
    valueToText.SetAddSpaceAfterValue(Containers::IsAttributeTrue(attributes, "add_space_after_value"));
    return true;
}

// Fills the info and prepares the objects that turn its value into text. These are left in the
// mPending members, and AddPendingParamObjects must be called afterwards to hand them to the
// model. The split lets the caller add the parameter itself first.
bool CModelBuildState::ReadParamAttributes(DataModel::Objects::CParamInfo& info, const Attributes& attributes,
                                           const char* prefix)
{
    auto name = [&](const char* attribute) { return Prefixed(prefix, attribute); };
    const char* type = attributes.GetValue(name("type").c_str());
    info.SetType(GetParamTypeAttribute(attributes, name("type").c_str(), info.GetType()));
    // Must come before min and max are read: 0 to 1 is only the fallback here, and explicit
    // attributes still replace it.
    if (info.GetType() == EParamType::Boolean || info.GetType() == EParamType::Trigger)
    {
        info.SetMinValue(0);
        info.SetMaxValue(1);
    }
    // Remembered separately, because after the next line a given max can't be told from the info's
    // own.
    const bool maxGiven = attributes.GetValue(name("max").c_str()) != nullptr;
    info.SetMaxValue(Containers::GetDoubleAttribute(attributes, name("max").c_str(), info.GetMaxValue()));
    info.SetMinValue(Containers::GetDoubleAttribute(attributes, name("min").c_str(), info.GetMinValue()));
    info.SetDefaultValue(Containers::GetDoubleAttribute(attributes, name("default").c_str(), info.GetDefaultValue()));
    if (const char* unit = attributes.GetValue(name("unit").c_str()); unit != nullptr)
        info.SetUnit(unit);
    bool ok = ReadObjectInfoAttributes(info, attributes, prefix);

    // The builder takes over this converter; the raw pointer stays in use below and is valid only
    // as long as the builder lives.
    auto* valueToText = new DataModel::Objects::CParamValueToText("%.1f", false, "{value}");
    ReadValueFormatAttributes(*valueToText, attributes);
    auto builder = std::make_unique<DataModel::Objects::CParamTextEnumValueBuilderString>(info, valueToText);
    builder->SetCaseSensitive(Containers::IsAttributeTrue(attributes, name("case_sensitive").c_str()));

    const char* list = attributes.GetValue(name("enum_values").c_str());
    if (list != nullptr && type != nullptr && std::strcmp(type, "enumeration") == 0)
    {
        // Counts separators, not entries, which gives the distance from first to last value:
        // "Off;Low;High" has two, so a min of 0 leads to a max of 2.
        const auto count = static_cast<double>(std::count(list, list + std::strlen(list), ';'));
        // A mismatch only warns, and the list wins: with the three entries above, min 0 and a
        // given max of 3, the max becomes 2.
        if (maxGiven && info.GetMaxValue() - info.GetMinValue() != count)
            Log(1, "the number of values in the enumeration list is different from specified min/max range");
        info.SetMaxValue(info.GetMinValue() + count);
        builder->GetInfoObject().SetDefaultValue(list);
        builder->SetValue(list);
    }
    builder->GetInfoObject().SetName("Enum Values");

    const char* id = attributes.GetValue("id");
    const std::string formatId = std::string(id != nullptr ? id : "") + "." + name("value_format");
    // Clears a format string left from an earlier parameter, since a new one is made only if its
    // id is required.
    mPendingValueFormat.reset();
    // The extra string exists only when something asks for it by id: for a parameter "gain" with
    // an empty prefix that id is "gain.value_format".
    if (id != nullptr && *id != '\0' && mRequiredIds->IsObjectIdIncluded(formatId.c_str()))
    {
        auto format = std::make_unique<CValueFormatString>(*valueToText);
        format->GetInfoObject().SetName(formatId.c_str());
        ok = ReadSubObjectInfoAttributes(format->GetInfoObject(), attributes, name("value_format").c_str()) && ok;
        // Set after the attributes are read, so the default is the format actually in effect,
        // including the fallback after an invalid one.
        format->GetInfoObject().SetDefaultValue(valueToText->GetValueFormat());
        mPendingValueFormat = std::move(format);
        mPendingValueFormatId = formatId;
    }

    const std::string enumId = std::string(id != nullptr ? id : "") + "." + name("enum_values");
    mPendingEnumBuilder.reset(builder.release());
    // An empty id marks a builder that nobody refers to. It is still kept, because the parameter's
    // text depends on it.
    mPendingEnumId.clear();
    if (id != nullptr && *id != '\0' && mRequiredIds->IsObjectIdIncluded(enumId.c_str()))
    {
        ok = ReadSubObjectInfoAttributes(mPendingEnumBuilder->GetInfoObject(), attributes,
                                         name("enum_values").c_str()) &&
             ok;
        mPendingEnumId = enumId;
    }
    return ok;
}

// Hands the objects prepared by ReadParamAttributes to the model and empties the pending pointers,
// so a second call does nothing and returns true.
bool CModelBuildState::AddPendingParamObjects()
{
    if (mPendingEnumBuilder == nullptr)
        return true;
    auto* builder = mPendingEnumBuilder.release();
    bool ok = true;
    // Without an id the builder is added anonymously, so that it lives with the model but can't be
    // looked up.
    if (mPendingEnumId.empty())
        mModel->AddDisconnectable(builder, true);
    else
        ok = mModel->AddDisconnectableString(mPendingEnumId.c_str(), builder, mRequiredIds, true);
    // The format string writes into the builder's converter: registered after it, released before.
    if (mPendingValueFormat != nullptr)
        ok = mModel->AddString(mPendingValueFormatId.c_str(), mPendingValueFormat.release(), mRequiredIds, true) && ok;
    return ok;
}

// Builds a parameter in a fixed order: read attributes, set the value, add the parameter, add its
// pending text objects, then register flags and script. Id handling is the same as for the other
// Create functions.
bool CreateParam(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = nullptr;
    bool create = false;
    if (!state.CheckObjectId(attributes, "Cannot create parameter, id field is empty.", id, create) || !create)
        return !create && id != nullptr && *id != '\0';
    auto* param = new DataModel::Objects::CCaptureParam();
    auto& info = param->GetInfoObject();
    bool read = state.ReadParamAttributes(info, attributes, "");
    // Taken from the info after reading, so the default attribute decides the starting value.
    param->SetValue(info.GetDefaultValue());
    const bool added = state.mModel->AddCaptureParam(id, param, state.mRequiredIds, true);
    // The builder serves the parameter's info: registered after the parameter, so the model
    // releases it first.
    read = state.AddPendingParamObjects() && read;
    // Checked only after the pending objects were handed over, so a rejected parameter leaves none
    // behind for the next one.
    if (!added)
        return false;
    state.RegisterFlags(attributes, id);
    if (!read)
        return false;
    // A trial build creates the parameter but attaches no script to it.
    if (const char* code = attributes.GetValue("on_value_changed_script"); code != nullptr && !state.mTrialBuild)
        AddValueChangedScript(state, id, *param->GetValueChangedEventProvider(), code);
    return true;
}

bool CreateString(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = nullptr;
    bool create = false;
    if (!state.CheckObjectId(attributes, "Cannot create string, id field is empty.", id, create) || !create)
        return !create && id != nullptr && *id != '\0';
    auto* string = new DataModel::Objects::CCaptureString();
    auto& info = string->GetInfoObject();
    const bool ok = state.ReadObjectInfoAttributes(info, attributes, "");
    // Without this attribute the info's own default becomes the starting text.
    if (const char* text = attributes.GetValue("default"); text != nullptr)
        info.SetDefaultValue(text);
    string->SetValue(info.GetDefaultValue());
    state.mModel->AddString(id, string, state.mRequiredIds, true);
    state.RegisterFlags(attributes, id);
    return ok;
}

bool CreateProperty(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = nullptr;
    bool create = false;
    if (!state.CheckObjectId(attributes, "Cannot create property, id field is empty.", id, create) || !create)
        return !create && id != nullptr && *id != '\0';
    // The property gets the model's init factory at construction; unlike parameters and strings,
    // no starting value is set here.
    auto* property = new DataModel::Objects::CCaptureCustomProperty(state.mModel->GetCustomPropertyInitFactory());
    const bool ok = state.ReadObjectInfoAttributes(property->GetInfoObject(), attributes, "");
    state.mModel->AddProperty(id, property, state.mRequiredIds, true);
    state.RegisterFlags(attributes, id);
    return ok;
}

// ---- the id lists ----

bool AddPersistentObjects(const Attributes& attributes, CModelBuildState& state)
{
    // param_ids wins whenever it is present, even if empty; object_ids is read only when it is
    // missing.
    const char* ids = attributes.GetValue("param_ids");
    state.AddObjectIdList(ids != nullptr ? ids : attributes.GetValue("object_ids"), &state.mPersistentIds);
    return true;
}

bool AddScriptObjects(const Attributes& attributes, CModelBuildState& state)
{
    state.AddObjectIdList(attributes.GetValue("object_ids"), state.mScriptIds);
    return true;
}

// Makes a flagged object required on its own account. Without either flag the object is created
// only if some other element asks for its id.
bool CollectObjectId(const Attributes& attributes, CModelBuildState& state)
{
    if (Containers::IsAttributeTrue(attributes, "persistent") || Containers::IsAttributeTrue(attributes, "exposed"))
        state.RequireObjectFromAttribute(attributes, "id");
    return true;
}

// Pre-parse side of the id-list elements: it asks for the listed ids without a target list, and
// the parse pass sorts them into persistent or script ids.
bool CollectIdLists(const Attributes& attributes, CModelBuildState& state)
{
    state.AddObjectIdList(attributes.GetValue("object_ids"), nullptr);
    state.AddObjectIdList(attributes.GetValue("param_ids"), nullptr);
    return true;
}

} // namespace Detail
} // namespace Velmor::AppEngine
