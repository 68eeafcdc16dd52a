/*
 * Gives scripts typed access to data model objects through proxies, and registers the matching
 * script classes with the AngelScript engine. GetProxyKind picks a kind by probing an object's
 * interfaces, and that number then selects the class name, the proxy size and the registration
 * function. A script call lands in a proxy method, which forwards to the wrapped object, or raises
 * a script exception once the pointer to it is null. Collections and events also listen to their
 * sources and must be disconnected from them before they go. Classes without a given name must be
 * registered first, in namespace "Vm", because later declarations refer to them there.
 */
#include "Velmor/AppEngineAngelScript/CASProxies.h"

#include "Velmor/AngelScriptEngine/CASDictionaryReadDataStream.h"
#include "Velmor/AngelScriptEngine/CASDictionaryWriteDataStream.h"
#include "Velmor/AppEngineAngelScript/IASObjectLookup.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Groups/IConstCollection.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/DataModel/Objects/Properties/GenericPropertyValues.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Runtime/IConstDynamicObjectsDictionary.h"
#include "Velmor/Runtime/IDynamicObject.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CReadDataStreamAttribute.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"
#include "Velmor/Serialization/IValueDeSerialize.h"
#include "Velmor/Serialization/IValueSerialize.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>

#include <memory>

namespace Velmor::AppEngineAngelScript
{

namespace
{

// Accepts null, so a caller can test for a missing object and for an unsupported interface with
// one check of the result.
template <class I>
I* Query(Runtime::IDynamicObject* object)
{
    return object != nullptr ? Runtime::QueryInterfaceAs<I>(*object) : nullptr;
}

// Indexed by proxy kind, so the order must match the kind constants and the id list in
// GetProxyKind: index 1 is "Param", index 15 is "Event".
const char* const kClassNames[kProxyKindCount] = {
    "Object",   "Param",         "ConstParam", "String", "ConstString", "Curve",      "ConstCurve",
    "Surface",  "ConstSurface",  "Property",   "ConstProperty",         "Group",      "ConstGroup",
    "Action",   "Collection",    "Event"};

/** Makes a namespace the engine's default for the registrations of one function. */
class CNamespaceScope
{
public:
    // Saves the current namespace before changing it, so scopes can nest. RegisterParamClass,
    // RegisterConstParamClass and RegisterObjectClass open one inside the other, and they unwind
    // in reverse order.
    CNamespaceScope(asIScriptEngine& engine, const char* nameSpace)
        : mEngine(engine), mSaved(engine.GetDefaultNamespace())
    {
        mEngine.SetDefaultNamespace(nameSpace != nullptr ? nameSpace : "");
    }
    ~CNamespaceScope() { mEngine.SetDefaultNamespace(mSaved.c_str()); }
    // A copy would restore the saved namespace a second time, possibly in the middle of another
    // function's registrations.
    CNamespaceScope(const CNamespaceScope&) = delete;
    CNamespaceScope& operator=(const CNamespaceScope&) = delete;

private:
    asIScriptEngine& mEngine;
    // Held as a copy of the text, because the engine's own default namespace changes as soon as
    // the constructor body runs.
    std::string mSaved;
};

// Gives className an implicit conversion to a target handle. The same native method of the proxy
// base serves whatever the target, so the target decides just the script type. The target must
// already be registered, or its name can't be resolved in the declaration.
void RegisterCast(asIScriptEngine& engine, const char* className, const char* target)
{
    engine.RegisterObjectMethod(className, (std::string(target) + "@ opImplCast()").c_str(),
                                asMETHOD(CASProxyBase, Cast), asCALL_THISCALL);
}

// Lets the object write itself into a script dictionary through a stream adapter. The engine comes
// from the running script's context, so a call made outside script execution returns false, as
// does an object that can't be serialized. Neither case raises a script exception.
template <class Own>
bool SerializeInto(Runtime::IDynamicObject* object, CScriptDictionary& dictionary)
{
    auto* value = Query<Serialization::IValueSerialize>(object);
    asIScriptContext* context = asGetActiveContext();
    if (value == nullptr || context == nullptr)
        return false;
    AngelScriptEngine::CASDictionaryWriteDataStream stream(*context->GetEngine(), dictionary);
    Serialization::CWriteDataStreamAttribute attribute(stream, "");
    return value->SerializeValue(attribute);
}

// The reverse of SerializeInto with the same conditions: without an active script context or the
// deserialize interface it returns false and leaves the object untouched.
bool DeSerializeFrom(Runtime::IDynamicObject* object, const CScriptDictionary& dictionary)
{
    auto* value = Query<Serialization::IValueDeSerialize>(object);
    asIScriptContext* context = asGetActiveContext();
    if (value == nullptr || context == nullptr)
        return false;
    AngelScriptEngine::CASDictionaryReadDataStream stream(*context->GetEngine(), dictionary);
    Serialization::CReadDataStreamAttribute attribute(stream, "");
    return value->DeSerializeValue(attribute);
}

} // namespace

// ---- kinds ----

int GetProxyKind(const Runtime::IDynamicObject* constObject)
{
    // A null object is treated as the plain object kind, so callers get a usable class for it
    // instead of an error.
    if (constObject == nullptr)
        return kObjectKind;
    // The object is only asked for interfaces here, and the answers are merely compared with null.
    auto* object = const_cast<Runtime::IDynamicObject*>(constObject);
    // Entry i belongs to kind i + 1, and the order is also a priority. Writable interfaces stand
    // before their const counterparts, so an object answering to both ICaptureParam and
    // IConstCaptureParam gets kind 1, not 2. IEventProvider is last, so a parameter that also
    // provides events stays a parameter.
    const char* const ids[] = {
        Runtime::TTypeInfo<DataModel::ICaptureParam>::Id(),
        Runtime::TTypeInfo<DataModel::IConstCaptureParam>::Id(),
        Runtime::TTypeInfo<DataModel::ICaptureString>::Id(),
        Runtime::TTypeInfo<DataModel::IConstCaptureString>::Id(),
        Runtime::TTypeInfo<DataModel::ICaptureCurve>::Id(),
        Runtime::TTypeInfo<DataModel::IConstCaptureCurve>::Id(),
        Runtime::TTypeInfo<DataModel::ICaptureSurface>::Id(),
        Runtime::TTypeInfo<DataModel::IConstCaptureSurface>::Id(),
        Runtime::TTypeInfo<DataModel::ICaptureCustomProperty>::Id(),
        Runtime::TTypeInfo<DataModel::IConstCaptureCustomProperty>::Id(),
        Runtime::TTypeInfo<DataModel::IObjectsGroup>::Id(),
        Runtime::TTypeInfo<DataModel::IConstObjectsGroup>::Id(),
        Runtime::TTypeInfo<DataModel::Objects::IConstAction>::Id(),
        Runtime::TTypeInfo<DataModel::IConstCollection>::Id(),
        Runtime::TTypeInfo<Core::IEventProvider>::Id(),
    };
    // The list has no entry for kind 0, hence the start at 1 and the kind - 1 index. It must hold
    // kProxyKindCount - 1 ids, so a new kind needs its id added in the same position.
    for (int kind = 1; kind < kProxyKindCount; ++kind)
        if (object->QueryInterface(ids[kind - 1]) != nullptr)
            return kind;
    return kObjectKind;
}

// Out-of-range kinds fall back to "Object": -1 and kProxyKindCount both give index 0.
const char* GetProxyClassName(int kind)
{
    return kind > 0 && kind < kProxyKindCount ? kClassNames[kind] : kClassNames[0];
}

// Tells how many bytes a proxy of the kind occupies, for code that places proxies into a raw
// block. A new proxy class needs its own case here, otherwise it is given the size of CASProxyBase
// and would write past its place.
std::size_t GetProxySize(int kind)
{
    switch (kind)
    {
    case kParamKind: return sizeof(CASCaptureParamProxy);
    case kConstParamKind: return sizeof(CASConstCaptureParamProxy);
    case kStringKind: return sizeof(CASCaptureStringProxy);
    case kConstStringKind: return sizeof(CASConstCaptureStringProxy);
    case kCurveKind: return sizeof(CASCaptureCurveProxy);
    case kConstCurveKind: return sizeof(CASConstCaptureCurveProxy);
    case kSurfaceKind: return sizeof(CASCaptureSurfaceProxy);
    case kConstSurfaceKind: return sizeof(CASConstCaptureSurfaceProxy);
    case kPropertyKind: return sizeof(CASCaptureCustomPropertyProxy);
    case kConstPropertyKind: return sizeof(CASConstCaptureCustomPropertyProxy);
    case kGroupKind: return sizeof(CASObjectsGroupProxy);
    case kConstGroupKind: return sizeof(CASConstObjectsGroupProxy);
    case kActionKind: return sizeof(CASConstActionProxy);
    case kCollectionKind: return sizeof(CASCollectionProxy);
    case kEventKind: return sizeof(CASEventProviderProxy);
    default: return sizeof(CASProxyBase);
    }
}

// Sets a script exception that script code may catch with try/catch. Setting it doesn't leave the
// native method, so callers must still return a neutral value themselves. Without a running script
// nothing is raised and that neutral value is all the caller sees.
void RaiseDeadObject()
{
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException("Dead object access", true);
}

CASProxyBase::CASProxyBase(CASProxyOwner& owner, int kind) : mKind(kind), mOwner(&owner)
{
    // The owner's list receives a bare pointer, so the address of a proxy must stay fixed after
    // construction.
    owner.mProxies.push_back(this);
}

// ---- parameters and strings ----

double CASConstCaptureParamProxy::Value() const
{
    // A null pointer marks a proxy whose object is gone. The 0.0 is a placeholder for the return
    // type, as the exception stops the script before it uses the number.
    if (mObject == nullptr)
    {
        RaiseDeadObject();
        return 0.0;
    }
    return mObject->GetValue();
}

// Returns the proxy even when the object is dead, because the registered operator promises a
// reference; the pending exception keeps the script from going on with it.
CASCaptureParamProxy& CASCaptureParamProxy::Assign(double value)
{
    if (mWritable == nullptr)
        RaiseDeadObject();
    else
        mWritable->SetValue(value);
    return *this;
}

// Shared by the compound operators: operation 0 adds, 1 multiplies and any other value divides.
// With a current value of 6 and x = 2 the results are 8, 12 and 3. There is no code for
// subtraction, so it has to arrive as an addition of -x.
CASCaptureParamProxy& CASCaptureParamProxy::Change(double x, int operation)
{
    if (mWritable == nullptr)
    {
        RaiseDeadObject();
        return *this;
    }
    const double value = mWritable->GetValue();
    // The object is written once with the final result, so no intermediate value reaches it.
    // Division follows floating-point rules: 6 divided by 0 passes infinity on to SetValue.
    mWritable->SetValue(operation == 0 ? value + x : operation == 1 ? value * x : value / x);
    return *this;
}

// The common way to fetch the text. False means a dead object, with the exception already raised;
// a null text from a living object counts as an empty string and returns true. Callers can thus
// tell "dead" from "empty" without raising again.
bool CASConstCaptureStringProxy::Read(std::string& value) const
{
    if (mObject == nullptr)
    {
        RaiseDeadObject();
        return false;
    }
    const char* text = mObject->GetValue();
    value = text != nullptr ? text : "";
    return true;
}

std::string CASConstCaptureStringProxy::Value() const
{
    // The result of Read can be ignored because value stays empty when it fails, and the exception
    // has been set by then.
    std::string value;
    (void)Read(value);
    return value;
}

std::string CASConstCaptureStringProxy::AddString(const CASConstCaptureStringProxy& other) const
{
    std::string value;
    std::string tail;
    // The second operand isn't read when the first is dead, so a single exception is raised for
    // the expression.
    if (!Read(value) || !other.Read(tail))
        return {};
    return value + tail;
}

std::string CASConstCaptureStringProxy::AddText(const std::string& text) const
{
    std::string value;
    return Read(value) ? value + text : std::string();
}

CASCaptureStringProxy& CASCaptureStringProxy::AssignText(const std::string& text)
{
    if (mWritable == nullptr)
        RaiseDeadObject();
    else
        mWritable->SetValue(text.c_str());
    return *this;
}

// Copies the source text before writing, so assigning a string to itself works on a separate copy.
// If the source is dead, Read raises the exception and the target keeps its old text.
CASCaptureStringProxy& CASCaptureStringProxy::AssignString(const CASConstCaptureStringProxy& other)
{
    std::string text;
    if (mWritable == nullptr)
        RaiseDeadObject();
    else if (other.Read(text))
        mWritable->SetValue(text.c_str());
    return *this;
}

// Takes a copy of the other text first and then joins it through AddAssignText, so s += s on "ab"
// gives "abab". A dead source leaves the target unchanged.
CASCaptureStringProxy& CASCaptureStringProxy::AddAssignString(const CASConstCaptureStringProxy& other)
{
    std::string tail;
    if (mWritable == nullptr)
        RaiseDeadObject();
    else if (other.Read(tail))
        AddAssignText(tail);
    return *this;
}

CASCaptureStringProxy& CASCaptureStringProxy::AddAssignText(const std::string& text)
{
    if (mWritable == nullptr)
    {
        RaiseDeadObject();
        return *this;
    }
    const char* value = mWritable->GetValue();
    // The joined text is complete before SetValue starts, since value may point into storage that
    // SetValue replaces. A null current value is treated as empty: null plus "x" stores "x".
    mWritable->SetValue((std::string(value != nullptr ? value : "") + text).c_str());
    return *this;
}

// ---- curves, surfaces, properties ----

double CASConstCaptureCurveProxy::Call(double x) const
{
    if (mObject == nullptr)
    {
        RaiseDeadObject();
        return 0.0;
    }
    // The function is fetched from the object on each call, so the script sees the curve as it is
    // now, not as it was when the proxy was made.
    return mObject->GetValue().Evaluate(x);
}

// Needs both sides alive; if either one is gone, nothing is written and the same exception is
// raised.
CASCaptureCurveProxy& CASCaptureCurveProxy::Assign(const CASConstCaptureCurveProxy& other)
{
    if (mWritable == nullptr || other.GetObject() == nullptr)
        RaiseDeadObject();
    else
        mWritable->SetValue(other.GetObject()->GetValue());
    return *this;
}

double CASConstCaptureSurfaceProxy::Call(double x, double y) const
{
    if (mObject == nullptr)
    {
        RaiseDeadObject();
        return 0.0;
    }
    // As with curves, the surface function is looked up per call and not kept in the proxy.
    return mObject->GetValue().Evaluate(x, y);
}

CASCaptureSurfaceProxy& CASCaptureSurfaceProxy::Assign(const CASConstCaptureSurfaceProxy& other)
{
    if (mWritable == nullptr || other.GetObject() == nullptr)
        RaiseDeadObject();
    else
        mWritable->SetValue(other.GetObject()->GetValue());
    return *this;
}

// Fails in two ways: a dead object raises an exception, while an object that can't be serialized
// just returns false for the script to test.
bool CASConstCaptureCustomPropertyProxy::SaveTo(CScriptDictionary& dictionary) const
{
    if (mObject == nullptr)
    {
        RaiseDeadObject();
        return false;
    }
    return SerializeInto<void>(mObject, dictionary);
}

// Goes through the writable pointer, unlike SaveTo, because loading changes the object. The script
// gets false without an exception if the object doesn't support deserialization.
bool CASCaptureCustomPropertyProxy::LoadFrom(const CScriptDictionary& dictionary)
{
    if (mWritable == nullptr)
    {
        RaiseDeadObject();
        return false;
    }
    return DeSerializeFrom(mWritable, dictionary);
}

CASCaptureCustomPropertyProxy& CASCaptureCustomPropertyProxy::AssignProperty(
    const CASConstCaptureCustomPropertyProxy& other)
{
    // Query turns both a dead proxy and an object lacking the interface into null, so the two
    // cases end in the same exception.
    auto* target = Query<DataModel::ICaptureCustomProperty>(mWritable);
    auto* source = Query<DataModel::IConstCaptureCustomProperty>(other.GetObject());
    if (target == nullptr || source == nullptr)
        RaiseDeadObject();
    else
        target->SetValue(source->GetValue());
    return *this;
}

// Lets a script store a curve in a property directly by wrapping the curve's function in a
// function property value. The curve is read once, at the assignment.
CASCaptureCustomPropertyProxy& CASCaptureCustomPropertyProxy::AssignCurve(const CASConstCaptureCurveProxy& curve)
{
    auto* target = Query<DataModel::ICaptureCustomProperty>(mWritable);
    if (target == nullptr || curve.GetObject() == nullptr)
    {
        RaiseDeadObject();
        return *this;
    }
    // A copy of the curve's function, never the curve's own: the property keeps a clone of this
    // value, which shares the copy.
    const DataModel::Objects::CFunctionPropertyValue value(&curve.GetObject()->GetValue());
    target->SetValue(value);
    return *this;
}

// ---- groups ----

CASConstObjectsGroupProxy::CASConstObjectsGroupProxy(CASProxyOwner& owner, Runtime::IDynamicObject* object,
                                                     const IASObjectLookup* lookup, asIScriptEngine* scriptEngine,
                                                     int kind)
    : TASObjectProxy(owner, object, kind), mLookup(lookup)
{
    // Looked up once here so that GetKeys can create its result without asking for the engine
    // again. Without an engine, or if the engine doesn't know array<string>, the type stays null
    // and GetKeys returns a null handle.
    if (scriptEngine != nullptr)
        mArrayType = scriptEngine->GetTypeInfoByDecl("array<string>");
}

bool CASConstObjectsGroupProxy::SaveTo(CScriptDictionary& dictionary) const
{
    if (mObject == nullptr)
    {
        RaiseDeadObject();
        return false;
    }
    return SerializeInto<void>(mObject, dictionary);
}

// Finds a member by alias and answers with the script object that stands for it. A dead group
// raises an exception, but an empty or unknown alias gives a null handle, so a script can test
// whether a member exists.
CScriptHandle CASConstObjectsGroupProxy::Index(const std::string& alias) const
{
    if (mObject == nullptr)
    {
        RaiseDeadObject();
        return {};
    }
    auto* group = Query<DataModel::IConstObjectsGroup>(mObject);
    if (group == nullptr || alias.empty() || mLookup == nullptr)
        return {};
    Runtime::IDynamicObject* member = group->GetObjects().GetObject(alias.c_str());
    return member != nullptr ? mLookup->FindObjectHandle(member) : CScriptHandle();
}

// Returns a new array whose single reference passes to the caller, as the script declaration
// returns a plain handle. A null handle means that the names or the array type aren't available.
CScriptArray* CASConstObjectsGroupProxy::GetKeys() const
{
    if (mObject == nullptr)
    {
        RaiseDeadObject();
        return nullptr;
    }
    auto* group = Query<DataModel::IConstObjectsGroup>(mObject);
    if (group == nullptr || mArrayType == nullptr)
        return nullptr;
    // The iterator is created for this call and belongs to it, so the unique_ptr deletes it on
    // every way out.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(group->GetObjects().CreateNamesIterator());
    if (names == nullptr)
        return nullptr;
    asUINT count = 0;
    // The names are walked twice because the array is created with its final length. For three
    // names the first pass gives count = 3 and the second fills indices 0 to 2.
    for (names->First(); !names->IsDone(); names->Next())
        ++count;
    CScriptArray* keys = CScriptArray::Create(mArrayType, count);
    asUINT index = 0;
    // The check against count keeps writes inside the array should the second walk yield more
    // names than the first.
    for (names->First(); !names->IsDone() && index < count; names->Next(), ++index)
    {
        const char* name = names->GetValue();
        *static_cast<std::string*>(keys->At(index)) = name != nullptr ? name : "";
    }
    return keys;
}

bool CASObjectsGroupProxy::LoadFrom(const CScriptDictionary& dictionary)
{
    if (mWritable == nullptr)
    {
        RaiseDeadObject();
        return false;
    }
    return DeSerializeFrom(mWritable, dictionary);
}

// Copies contents from group to group through an in-memory document, not by sharing members. The
// source is written out completely before the target is read in, so assigning a group to itself
// doesn't read from a half-changed object. If writing fails, the target isn't touched.
CASObjectsGroupProxy& CASObjectsGroupProxy::AssignGroup(const CASConstObjectsGroupProxy& other)
{
    auto* source = Query<Serialization::IValueSerialize>(other.GetObject());
    auto* target = Query<Serialization::IValueDeSerialize>(mWritable);
    if (source == nullptr || target == nullptr)
    {
        RaiseDeadObject();
        return *this;
    }
    Serialization::CMemDataObject copy;
    copy.SetModeFlag(true);
    Serialization::CWriteDataStreamAttribute writer(copy, "");
    if (source->SerializeValue(writer))
    {
        Serialization::CReadDataStreamAttribute reader(copy, "");
        (void)target->DeSerializeValue(reader);
    }
    return *this;
}

// Adds an exposed object to the group. An unknown or empty id returns false without an exception,
// so a script can handle it.
bool CASObjectsGroupProxy::Add(const std::string& id, const std::string& alias)
{
    if (mWritable == nullptr)
    {
        RaiseDeadObject();
        return false;
    }
    auto* group = Query<DataModel::IObjectsGroup>(mWritable);
    if (group == nullptr || id.empty() || mLookup == nullptr)
        return false;
    Runtime::IDynamicObject* object = mLookup->GetExposedObject(id.c_str());
    if (object == nullptr)
        return false;
    // An empty alias means the id doubles as the alias: add("a.b", "") stores the object under
    // "a.b", add("a.b", "x") under "x".
    return group->AddObject(alias.empty() ? id.c_str() : alias.c_str(), object);
}

// An empty alias is ignored silently; a dead group raises an exception.
void CASObjectsGroupProxy::Remove(const std::string& alias)
{
    if (mWritable == nullptr)
    {
        RaiseDeadObject();
        return;
    }
    auto* group = Query<DataModel::IObjectsGroup>(mWritable);
    if (group != nullptr && !alias.empty())
        group->RemoveObject(alias.c_str());
}

// ---- actions ----

void CASConstActionProxy::Call()
{
    if (mAction == nullptr)
        RaiseDeadObject();
    else
        mAction->Execute();
}

// ---- collections ----

CASCollectionProxy::CASCollectionProxy(CASProxyOwner& owner, DataModel::IConstCollection* collection,
                                       std::size_t elementProxyCount, Core::ICommand* beginUpdate,
                                       Core::ICommand* endUpdate)
    : CASProxyBase(owner, kCollectionKind), mCollection(collection), mElementProxyCount(elementProxyCount),
      mBeginUpdate(beginUpdate), mEndUpdate(endUpdate)
{
    // The collection stores references to listeners that live inside this proxy, so this
    // subscription must be undone in Disconnect before the proxy's memory goes.
    if (mCollection != nullptr)
    {
        mCollection->GetCountChangingEvent().AddListener(mCountChanging);
        mCollection->GetCountChangedEvent().AddListener(mCountChanged);
    }
}

// Repeats the teardown for a proxy that wasn't disconnected before. After an earlier Disconnect it
// finds a null collection and no elements, and does nothing.
CASCollectionProxy::~CASCollectionProxy()
{
    Disconnect();
}

// Unsubscribes first, so that no count event can arrive while the elements are being dropped.
// Clearing the pointer makes a second call harmless.
void CASCollectionProxy::Disconnect()
{
    if (mCollection != nullptr)
    {
        mCollection->GetCountChangingEvent().PurgeListener(&mCountChanging);
        mCollection->GetCountChangedEvent().PurgeListener(&mCountChanged);
        mCollection = nullptr;
    }
    SetElementCount(0);
}

// Shrinks from the back and grows with empty owners. Going from 5 to 3 drops indices 4 and 3,
// while going from 3 to 5 appends two owners that Index refuses until their proxies are built.
void CASCollectionProxy::SetElementCount(std::size_t count)
{
    // The removed elements leave the vector before their owners go: a release may run a
    // proxy's teardown that looks at this collection again.
    while (mElements.size() > count)
    {
        CASProxyOwner* element = mElements.back();
        mElements.pop_back();
        if (element != nullptr)
        {
            // A script may still hold a handle to the element, so Release alone might not end it.
            // Disconnecting first makes such handles report a dead object instead of reaching into
            // a removed item.
            element->DisconnectAll();
            element->Release();
        }
    }
    while (mElements.size() < count)
        mElements.push_back(new CASProxyOwner(mElementProxyCount));
}

// Returns a borrowed pointer, since the script operator is declared to return a reference, not a
// handle. Null goes out just together with a script exception. A negative script index arrives as
// a large unsigned number and fails the bounds check.
void* CASCollectionProxy::Index(asUINT index) const
{
    asIScriptContext* context = asGetActiveContext();
    if (index >= mElements.size())
    {
        if (context != nullptr)
            context->SetException("Index out of bounds", true);
        return nullptr;
    }
    // SetElementCount adds owners before their proxies exist, so a valid index can still meet an
    // element without a root.
    if (!mElements[index]->IsBuilt())
    {
        if (context != nullptr)
            context->SetException("Uninitialized element at Index", true);
        return nullptr;
    }
    return mElements[index]->GetRoot();
}

// Opens an update and drops surplus elements at once. With 5 elements a count of 3 removes two
// here, while a count of 7 changes nothing yet, since growing isn't handled in this method.
void CASCollectionProxy::OnCountChanging(int count)
{
    if (mBeginUpdate != nullptr)
        mBeginUpdate->Execute();
    if (count >= 0 && static_cast<std::size_t>(count) < mElements.size())
        SetElementCount(static_cast<std::size_t>(count));
}

// Closes the update opened by OnCountChanging. The two commands must stay paired, because the
// engine's BeginUpdate counts up.
void CASCollectionProxy::OnCountChanged()
{
    if (mEndUpdate != nullptr)
        mEndUpdate->Execute();
}

// ---- events ----

CASEventProviderProxy::~CASEventProviderProxy()
{
    Disconnect();
}

// Leaves the provider before dropping the callbacks, so no event can come in between. It may run
// in the middle of a dispatch; the callbacks are then merely marked as removed, and OnEvent skips
// them.
void CASEventProviderProxy::Disconnect()
{
    if (mListening && mProvider != nullptr)
        mProvider->PurgeListener(&mListener);
    mListening = false;
    DropCallbacks();
    mProvider = nullptr;
}

// Gives back the list's reference to each live callback. The removed flag prevents a second
// Release for entries that RemoveCallback has already let go but that are still in the list.
void CASEventProviderProxy::DropCallbacks()
{
    for (SCallback& callback : mCallbacks)
    {
        if (!callback.removed)
            callback.function->Release();
        callback.removed = true;
    }
    Compact();
}

// OnEvent walks the list by index, so erasing entries during a dispatch would shift callbacks and
// skip some. Removal is put off until the outermost dispatch has ended.
void CASEventProviderProxy::Compact()
{
    if (mDispatching != 0)
        return;
    std::erase_if(mCallbacks, [](const SCallback& callback) { return callback.removed; });
}

// Counts live entries, because during a dispatch the vector may still contain removed ones.
std::size_t CASEventProviderProxy::GetCallbackCount() const noexcept
{
    std::size_t count = 0;
    for (const SCallback& callback : mCallbacks)
        count += callback.removed ? 0 : 1;
    return count;
}

// The handle argument arrives with a reference that this method must give up, and the list needs
// one of its own. Hence the AddRef for the list and the Release at the end, which also runs when
// the provider is dead. Adding the same function twice stores it twice, and it then runs twice per
// event.
CASEventProviderProxy& CASEventProviderProxy::AddCallback(asIScriptFunction* callback)
{
    if (mProvider == nullptr)
        RaiseDeadObject();
    else if (callback != nullptr)
    {
        callback->AddRef();
        mCallbacks.push_back({callback, false});
        // The provider is joined with the first callback and left with the last, so an event
        // nobody handles costs nothing here.
        if (!mListening)
        {
            mProvider->AddListener(mListener);
            mListening = true;
        }
    }
    if (callback != nullptr)
        callback->Release();
    return *this;
}

namespace
{
// Compares callbacks by meaning, not by address. A script that writes CallbackFunc(obj.Method) for
// both += and -= creates two delegate objects, which must match if they have the same object and
// method. Plain functions have no delegate parts, so they are compared directly.
bool SameCallback(asIScriptFunction& a, asIScriptFunction& b)
{
    if (&a == &b)
        return true;
    if (a.GetDelegateObject() != b.GetDelegateObject())
        return false;
    asIScriptFunction* methodA = a.GetDelegateFunction() != nullptr ? a.GetDelegateFunction() : &a;
    asIScriptFunction* methodB = b.GetDelegateFunction() != nullptr ? b.GetDelegateFunction() : &b;
    return methodA == methodB;
}
} // namespace

// Removes one entry per call, the latest match: after adding f twice, one removal leaves one f. An
// unknown callback changes nothing. The argument's reference is given back at the end, as in
// AddCallback.
CASEventProviderProxy& CASEventProviderProxy::RemoveCallback(asIScriptFunction* callback)
{
    if (mProvider == nullptr)
        RaiseDeadObject();
    else if (callback != nullptr)
    {
        for (auto entry = mCallbacks.rbegin(); entry != mCallbacks.rend(); ++entry)
        {
            if (!entry->removed && SameCallback(*entry->function, *callback))
            {
                // Marks the entry instead of erasing it, since this may be called by a callback
                // while OnEvent is walking the list. Compact erases it when that is possible.
                entry->removed = true;
                entry->function->Release();
                break;
            }
        }
        Compact();
        // The live count is used instead of the vector's size, so the provider is left even if
        // removed entries are still waiting for the dispatch to end.
        if (GetCallbackCount() == 0 && mListening)
        {
            mProvider->PurgeListener(&mListener);
            mListening = false;
        }
    }
    if (callback != nullptr)
        callback->Release();
    return *this;
}

// Runs the callbacks on the context that is executing at the moment, nested inside the script that
// caused the event. An event raised while no script is running therefore calls nothing.
void CASEventProviderProxy::OnEvent()
{
    asIScriptContext* context = asGetActiveContext();
    if (context == nullptr)
        return;
    // A callback may drop the last handle of this proxy's owner: the dispatch keeps it alive.
    CASProxyOwner& owner = GetOwner();
    owner.AddRef();
    ++mDispatching;
    // Callbacks added during the dispatch run from the next event on.
    const std::size_t count = mCallbacks.size();
    for (std::size_t i = 0; i < count && i < mCallbacks.size(); ++i)
    {
        if (mCallbacks[i].removed)
            continue;
        asIScriptFunction* function = mCallbacks[i].function;
        // The callback may remove itself, which releases the list's reference, or add others,
        // which can move the vector's storage. A local pointer with its own reference stays valid
        // in both cases.
        function->AddRef();
        // PushState saves the running script's call state so the same context can be prepared for
        // another function, and PopState restores it. The result of Execute is ignored, so a
        // callback that fails doesn't stop the ones after it.
        if (context->PushState() >= 0)
        {
            if (context->Prepare(function) >= 0)
                (void)context->Execute();
            (void)context->PopState();
        }
        function->Release();
    }
    --mDispatching;
    // Must come before the owner is released: that may destroy this proxy, after which no member
    // may be touched.
    Compact();
    owner.Release();
}

// ---- registration ----

bool RegisterObjectClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    // The base of all the registrations below. It registers a reference type with no factory, so
    // scripts can hold and pass proxies but can't create them. A null name registers "Object"
    // itself; any other class also gets a cast to Vm::Object, which must therefore exist first.
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "Object";
    engine->RegisterObjectType(className, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(className, asBEHAVE_ADDREF, "void f()", asMETHOD(CASProxyBase, AddRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour(className, asBEHAVE_RELEASE, "void f()", asMETHOD(CASProxyBase, Release),
                                    asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::Object");
    return true;
}

// The callback type is registered together with the unnamed base class, before the methods whose
// signatures use it. Named event classes reuse it, since a second registration of the name would
// fail. Both operators return Vm::Event, so a named class is seen as its base after += or -=.
bool RegisterEventClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    if (name == nullptr)
        engine->RegisterFuncdef("void CallbackFunc()");
    const char* className = name != nullptr ? name : "Event";
    RegisterObjectClass(engine, className, nameSpace);
    engine->RegisterObjectMethod(className, "Vm::Event& opAddAssign(CallbackFunc@ cb)",
                                 asMETHOD(CASEventProviderProxy, AddCallback), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::Event& opSubAssign(CallbackFunc@ cb)",
                                 asMETHOD(CASEventProviderProxy, RemoveCallback), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::Event");
    return true;
}

// The implicit conversion to double lets a script use a parameter wherever a number is expected.
// The arithmetic operators are registered for the parameter as left operand.
bool RegisterConstParamClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "ConstParam";
    RegisterObjectClass(engine, className, nameSpace);
    using P = CASConstCaptureParamProxy;
    engine->RegisterObjectMethod(className, "double opImplConv() const", asMETHOD(P, Value), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "double opAdd(double) const", asMETHOD(P, Add), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "double opSub(double) const", asMETHOD(P, Sub), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "double opMul(double) const", asMETHOD(P, Mul), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "double opDiv(double) const", asMETHOD(P, Div), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::ConstParam");
    return true;
}

// Builds on the const class: name = null registers "Param" with casts to Vm::Object and
// Vm::ConstParam, while a named class gets a third cast, to Vm::Param. The const registration must
// come first, because it creates the type that the methods below are added to.
bool RegisterParamClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "Param";
    RegisterConstParamClass(engine, className, nameSpace);
    using P = CASCaptureParamProxy;
    engine->RegisterObjectMethod(className, "Vm::Param &opAssign(double)", asMETHOD(P, Assign), asCALL_THISCALL);
    // Needed beside the double overload because AngelScript doesn't convert bool to a number
    // implicitly.
    engine->RegisterObjectMethod(className, "Vm::Param &opAssign(bool)", asMETHOD(P, AssignBool), asCALL_THISCALL);
    // Declared to return the parameter itself, not a copy of the old number as C++ post-increment
    // does.
    engine->RegisterObjectMethod(className, "Vm::Param &opPostInc()", asMETHOD(P, PostInc), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::Param &opPostDec()", asMETHOD(P, PostDec), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::Param &opAddAssign(double)", asMETHOD(P, AddAssign), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::Param &opSubAssign(double)", asMETHOD(P, SubAssign), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::Param &opMulAssign(double)", asMETHOD(P, MulAssign), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::Param &opDivAssign(double)", asMETHOD(P, DivAssign), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::Param");
    return true;
}

bool RegisterConstStringClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "ConstString";
    RegisterObjectClass(engine, className, nameSpace);
    using P = CASConstCaptureStringProxy;
    engine->RegisterObjectMethod(className, "string opImplConv() const", asMETHOD(P, Value), asCALL_THISCALL);
    // The two script overloads map to native methods with different names, since asMETHOD takes a
    // method's address without a signature and couldn't choose between overloads.
    engine->RegisterObjectMethod(className, "string opAdd(const Vm::ConstString &in) const", asMETHOD(P, AddString),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "string opAdd(const string &in) const", asMETHOD(P, AddText),
                                 asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::ConstString");
    return true;
}

// Takes reading and joining from the const registration and adds the writing operators. The source
// may be plain text or another string object, and a writable one is accepted through its cast to
// Vm::ConstString.
bool RegisterStringClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "String";
    RegisterConstStringClass(engine, className, nameSpace);
    using P = CASCaptureStringProxy;
    engine->RegisterObjectMethod(className, "Vm::String &opAssign(const string &in)", asMETHOD(P, AssignText),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::String &opAssign(const Vm::ConstString &in)",
                                 asMETHOD(P, AssignString), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::String &opAddAssign(const Vm::ConstString &in)",
                                 asMETHOD(P, AddAssignString), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::String &opAddAssign(const string &in)", asMETHOD(P, AddAssignText),
                                 asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::String");
    return true;
}

// opCall makes a curve callable like a function, so a script writes curve(x).
bool RegisterConstCurveClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "ConstCurve";
    RegisterObjectClass(engine, className, nameSpace);
    engine->RegisterObjectMethod(className, "double opCall(double) const", asMETHOD(CASConstCaptureCurveProxy, Call),
                                 asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::ConstCurve");
    return true;
}

// Assignment accepts Vm::ConstCurve, so both writable and const curves can be the source, the
// former through the cast added by the const registration.
bool RegisterCurveClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "Curve";
    RegisterConstCurveClass(engine, className, nameSpace);
    engine->RegisterObjectMethod(className, "Vm::Curve &opAssign(const Vm::ConstCurve &in)",
                                 asMETHOD(CASCaptureCurveProxy, Assign), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::Curve");
    return true;
}

// The same scheme as for curves with two arguments: a script writes surface(x, y).
bool RegisterConstSurfaceClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "ConstSurface";
    RegisterObjectClass(engine, className, nameSpace);
    engine->RegisterObjectMethod(className, "double opCall(double,double) const",
                                 asMETHOD(CASConstCaptureSurfaceProxy, Call), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::ConstSurface");
    return true;
}

bool RegisterSurfaceClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "Surface";
    RegisterConstSurfaceClass(engine, className, nameSpace);
    // The source type is the const class, which the engine must know before this declaration is
    // parsed, so Vm::ConstSurface has to be registered earlier.
    engine->RegisterObjectMethod(className, "Vm::Surface &opAssign(const Vm::ConstSurface &in)",
                                 asMETHOD(CASCaptureSurfaceProxy, Assign), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::Surface");
    return true;
}

bool RegisterConstPropertyClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "ConstProperty";
    RegisterObjectClass(engine, className, nameSpace);
    // The dictionary is passed as &inout so that the entries end up in the script's own object.
    // The dictionary add-on must be registered before this class.
    engine->RegisterObjectMethod(className, "bool SaveTo(dictionary &inout) const",
                                 asMETHOD(CASConstCaptureCustomPropertyProxy, SaveTo), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::ConstProperty");
    return true;
}

bool RegisterPropertyClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "Property";
    RegisterConstPropertyClass(engine, className, nameSpace);
    engine->RegisterObjectMethod(className, "bool LoadFrom(const dictionary &in)",
                                 asMETHOD(CASCaptureCustomPropertyProxy, LoadFrom), asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::Property &opAssign(const Vm::ConstProperty &in)",
                                 asMETHOD(CASCaptureCustomPropertyProxy, AssignProperty), asCALL_THISCALL);
    // Makes this class depend on Vm::ConstCurve, which must be registered before any property
    // class.
    engine->RegisterObjectMethod(className, "Vm::Property &opAssign(const Vm::ConstCurve &in)",
                                 asMETHOD(CASCaptureCustomPropertyProxy, AssignCurve), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::Property");
    return true;
}

bool RegisterConstGroupClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "ConstGroup";
    RegisterObjectClass(engine, className, nameSpace);
    using P = CASConstObjectsGroupProxy;
    engine->RegisterObjectMethod(className, "bool SaveTo(dictionary &inout) const", asMETHOD(P, SaveTo),
                                 asCALL_THISCALL);
    // Members can be of any class, so the operator returns the generic ref handle, which the
    // script casts to the class it expects. This needs the ref type of the script handle add-on,
    // just as getKeys needs array<string>.
    engine->RegisterObjectMethod(className, "ref@ opIndex(const string &in) const", asMETHOD(P, Index),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "array<string> @getKeys() const", asMETHOD(P, GetKeys), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::ConstGroup");
    return true;
}

// Adds loading, assignment and membership changes to the const group. Assignment copies contents
// through AssignGroup, while add and remove change which objects the group holds.
bool RegisterGroupClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "Group";
    RegisterConstGroupClass(engine, className, nameSpace);
    using P = CASObjectsGroupProxy;
    engine->RegisterObjectMethod(className, "bool LoadFrom(const dictionary &in)", asMETHOD(P, LoadFrom),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "Vm::Group &opAssign(const Vm::ConstGroup &in)", asMETHOD(P, AssignGroup),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "bool add(const string &in id,const string &in alias)", asMETHOD(P, Add),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod(className, "void remove(const string &in alias)", asMETHOD(P, Remove),
                                 asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::Group");
    return true;
}

bool RegisterActionClass(asIScriptEngine* engine, const char* name, const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "Action";
    RegisterObjectClass(engine, className, nameSpace);
    // An action is run by calling it, as in action(), and returns nothing to the script.
    engine->RegisterObjectMethod(className, "void opCall()", asMETHOD(CASConstActionProxy, Call), asCALL_THISCALL);
    if (name != nullptr)
        RegisterCast(*engine, className, "Vm::Action");
    return true;
}

// Unlike the other classes it depends on the element type, which must be registered beforehand and
// be resolvable from nameSpace. Without an element class no index operator is added, and the
// collection is just an object.
bool RegisterCollectionClass(asIScriptEngine* engine, const char* name, const char* elementClass,
                             const char* nameSpace)
{
    if (engine == nullptr)
        return false;
    CNamespaceScope scope(*engine, nameSpace);
    const char* className = name != nullptr ? name : "Collection";
    RegisterObjectClass(engine, className, nameSpace);
    if (elementClass != nullptr && *elementClass != 0)
    {
        const std::string element(elementClass);
        // Two overloads share one native method, so that indexing a const collection gives a const
        // element. For the element class "Vm::Param" the first reads "Vm::Param& opIndex(uint)".
        engine->RegisterObjectMethod(className, (element + "& opIndex(uint)").c_str(),
                                     asMETHOD(CASCollectionProxy, Index), asCALL_THISCALL);
        engine->RegisterObjectMethod(className, ("const " + element + "& opIndex(uint) const").c_str(),
                                     asMETHOD(CASCollectionProxy, Index), asCALL_THISCALL);
    }
    return true;
}

// Picks the registration by the kind from GetProxyKind. Collections have no case here because
// their index operator needs an element class, which this signature doesn't carry; they have
// RegisterCollectionClass. Through the default they would get reference counting and the cast
// alone.
bool RegisterKindClass(asIScriptEngine* engine, int kind, const char* name, const char* nameSpace)
{
    switch (kind)
    {
    case kParamKind: return RegisterParamClass(engine, name, nameSpace);
    case kConstParamKind: return RegisterConstParamClass(engine, name, nameSpace);
    case kStringKind: return RegisterStringClass(engine, name, nameSpace);
    case kConstStringKind: return RegisterConstStringClass(engine, name, nameSpace);
    case kCurveKind: return RegisterCurveClass(engine, name, nameSpace);
    case kConstCurveKind: return RegisterConstCurveClass(engine, name, nameSpace);
    case kSurfaceKind: return RegisterSurfaceClass(engine, name, nameSpace);
    case kConstSurfaceKind: return RegisterConstSurfaceClass(engine, name, nameSpace);
    case kPropertyKind: return RegisterPropertyClass(engine, name, nameSpace);
    case kConstPropertyKind: return RegisterConstPropertyClass(engine, name, nameSpace);
    case kGroupKind: return RegisterGroupClass(engine, name, nameSpace);
    case kConstGroupKind: return RegisterConstGroupClass(engine, name, nameSpace);
    case kActionKind: return RegisterActionClass(engine, name, nameSpace);
    case kEventKind: return RegisterEventClass(engine, name, nameSpace);
    default: return RegisterObjectClass(engine, name, nameSpace);
    }
}

} // namespace Velmor::AppEngineAngelScript
