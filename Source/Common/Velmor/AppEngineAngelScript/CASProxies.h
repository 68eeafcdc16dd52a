#pragma once

#include "Velmor/AppEngineAngelScript/CASProxyOwner.h"
#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <angelscript.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

BEGIN_AS_NAMESPACE
class CScriptArray;
class CScriptDictionary;
class CScriptHandle;
END_AS_NAMESPACE

namespace Velmor::Core
{
class IEventProvider;
}
namespace Velmor::Runtime
{
class IDynamicObject;
}
namespace Velmor::DataModel
{
class IConstCollection;
namespace Objects
{
class IConstAction;
}
} // namespace Velmor::DataModel

namespace Velmor::AppEngineAngelScript
{
using namespace AngelScript;

class IASObjectLookup;

/** The kinds of model objects scripts see, tested in this order; 0 is a plain "Object". */
enum EProxyKind : int
{
    kObjectKind = 0,
    kParamKind,
    kConstParamKind,
    kStringKind,
    kConstStringKind,
    kCurveKind,
    kConstCurveKind,
    kSurfaceKind,
    kConstSurfaceKind,
    kPropertyKind,
    kConstPropertyKind,
    kGroupKind,
    kConstGroupKind,
    kActionKind,
    kCollectionKind,
    kEventKind,
    kProxyKindCount
};

int GetProxyKind(const Runtime::IDynamicObject* object);
/** "Param" … "Event"; "Object" for 0 and any number outside the kinds. */
const char* GetProxyClassName(int kind);
/** The size of the kind's proxy; the engine puts the child handles right behind it. */
std::size_t GetProxySize(int kind);

/** Raises "Dead object access" on the running script (nothing outside scripts). */
void RaiseDeadObject();

/** The base of every proxy: a script reference type whose handles count on its owner. */
class CASProxyBase
{
public:
    explicit CASProxyBase(CASProxyOwner& owner, int kind = kObjectKind);
    CASProxyBase(const CASProxyBase&) = delete;
    CASProxyBase& operator=(const CASProxyBase&) = delete;
    virtual ~CASProxyBase() = default;
    /** The model object is gone: from now on every use raises "Dead object access". */
    virtual void Disconnect() {}

    int GetKind() const noexcept { return mKind; }
    CASProxyOwner& GetOwner() const noexcept { return *mOwner; }
    void AddRef() noexcept { mOwner->AddRef(); }
    void Release() { mOwner->Release(); }
    /** Every handle conversion: the same proxy with one more reference. */
    CASProxyBase* Cast() noexcept
    {
        mOwner->AddRef();
        return this;
    }

private:
    int mKind;
    CASProxyOwner* mOwner;
};

/** A proxy over one model object, forgotten when the object goes. */
template <class Object, int DefaultKind>
class TASObjectProxy : public CASProxyBase
{
public:
    TASObjectProxy(CASProxyOwner& owner, Object* object, int kind = DefaultKind)
        : CASProxyBase(owner, kind), mObject(object)
    {
    }
    void Disconnect() override { mObject = nullptr; }
    Object* GetObject() const noexcept { return mObject; }

protected:
    Object* mObject;
};

/** The writable kind of a read-only proxy: the same object through its writable interface. The
    arguments after the object are the read-only proxy's own. */
template <class ConstProxy, class Writable, int Kind>
class TASWritableProxy : public ConstProxy
{
public:
    template <class... Extra>
    TASWritableProxy(CASProxyOwner& owner, Writable* object, Extra... extra)
        : ConstProxy(owner, object, extra..., Kind), mWritable(object)
    {
    }
    void Disconnect() override
    {
        ConstProxy::Disconnect();
        mWritable = nullptr;
    }

protected:
    Writable* mWritable;
};

class CASConstCaptureParamProxy : public TASObjectProxy<DataModel::IConstCaptureParam, kConstParamKind>
{
public:
    using TASObjectProxy::TASObjectProxy;
    double Value() const;
    double Add(double x) const { return Value() + x; }
    double Sub(double x) const { return Value() - x; }
    double Mul(double x) const { return Value() * x; }
    double Div(double x) const { return Value() / x; }
};

class CASCaptureParamProxy final : public TASWritableProxy<CASConstCaptureParamProxy, DataModel::ICaptureParam, kParamKind>
{
public:
    using TASWritableProxy::TASWritableProxy;
    CASCaptureParamProxy& Assign(double value);
    CASCaptureParamProxy& AssignBool(bool value) { return Assign(value ? 1.0 : 0.0); }
    CASCaptureParamProxy& PostInc() { return Change(+1.0, 0); }
    CASCaptureParamProxy& PostDec() { return Change(-1.0, 0); }
    CASCaptureParamProxy& AddAssign(double x) { return Change(x, 0); }
    CASCaptureParamProxy& SubAssign(double x) { return Change(-x, 0); }
    CASCaptureParamProxy& MulAssign(double x) { return Change(x, 1); }
    CASCaptureParamProxy& DivAssign(double x) { return Change(x, 2); }

private:
    /** One read, one write: operation 0 adds, 1 multiplies, 2 divides. */
    CASCaptureParamProxy& Change(double x, int operation);
};

class CASConstCaptureStringProxy : public TASObjectProxy<DataModel::IConstCaptureString, kConstStringKind>
{
public:
    using TASObjectProxy::TASObjectProxy;
    std::string Value() const;
    std::string AddString(const CASConstCaptureStringProxy& other) const;
    std::string AddText(const std::string& text) const;
    /** The value, or false after raising when this proxy is dead. */
    bool Read(std::string& value) const;
};

class CASCaptureStringProxy final : public TASWritableProxy<CASConstCaptureStringProxy, DataModel::ICaptureString, kStringKind>
{
public:
    using TASWritableProxy::TASWritableProxy;
    CASCaptureStringProxy& AssignText(const std::string& text);
    CASCaptureStringProxy& AssignString(const CASConstCaptureStringProxy& other);
    CASCaptureStringProxy& AddAssignString(const CASConstCaptureStringProxy& other);
    CASCaptureStringProxy& AddAssignText(const std::string& text);
};

class CASConstCaptureCurveProxy : public TASObjectProxy<DataModel::IConstCaptureCurve, kConstCurveKind>
{
public:
    using TASObjectProxy::TASObjectProxy;
    double Call(double x) const;
};

class CASCaptureCurveProxy final : public TASWritableProxy<CASConstCaptureCurveProxy, DataModel::ICaptureCurve, kCurveKind>
{
public:
    using TASWritableProxy::TASWritableProxy;
    CASCaptureCurveProxy& Assign(const CASConstCaptureCurveProxy& other);
};

class CASConstCaptureSurfaceProxy : public TASObjectProxy<DataModel::IConstCaptureSurface, kConstSurfaceKind>
{
public:
    using TASObjectProxy::TASObjectProxy;
    double Call(double x, double y) const;
};

class CASCaptureSurfaceProxy final : public TASWritableProxy<CASConstCaptureSurfaceProxy, DataModel::ICaptureSurface, kSurfaceKind>
{
public:
    using TASWritableProxy::TASWritableProxy;
    CASCaptureSurfaceProxy& Assign(const CASConstCaptureSurfaceProxy& other);
};

/** Custom properties are asked for the interface they need at each call. */
class CASConstCaptureCustomPropertyProxy : public TASObjectProxy<Runtime::IDynamicObject, kConstPropertyKind>
{
public:
    using TASObjectProxy::TASObjectProxy;
    bool SaveTo(CScriptDictionary& dictionary) const;
};

class CASCaptureCustomPropertyProxy final : public TASWritableProxy<CASConstCaptureCustomPropertyProxy, Runtime::IDynamicObject, kPropertyKind>
{
public:
    using TASWritableProxy::TASWritableProxy;
    bool LoadFrom(const CScriptDictionary& dictionary);
    CASCaptureCustomPropertyProxy& AssignProperty(const CASConstCaptureCustomPropertyProxy& other);
    /** Stores a copy of the curve's function as the property's value. */
    CASCaptureCustomPropertyProxy& AssignCurve(const CASConstCaptureCurveProxy& curve);
};

class CASConstObjectsGroupProxy : public TASObjectProxy<Runtime::IDynamicObject, kConstGroupKind>
{
public:
    CASConstObjectsGroupProxy(CASProxyOwner& owner, Runtime::IDynamicObject* object, const IASObjectLookup* lookup,
                              asIScriptEngine* scriptEngine, int kind = kConstGroupKind);
    bool SaveTo(CScriptDictionary& dictionary) const;
    CScriptHandle Index(const std::string& alias) const;
    CScriptArray* GetKeys() const;

protected:
    const IASObjectLookup* mLookup;
    asITypeInfo* mArrayType = nullptr;
};

class CASObjectsGroupProxy final : public TASWritableProxy<CASConstObjectsGroupProxy, Runtime::IDynamicObject, kGroupKind>
{
public:
    using TASWritableProxy::TASWritableProxy;
    bool LoadFrom(const CScriptDictionary& dictionary);
    CASObjectsGroupProxy& AssignGroup(const CASConstObjectsGroupProxy& other);
    /** Whether the member was added: false when the alias is already taken. */
    bool Add(const std::string& id, const std::string& alias);
    void Remove(const std::string& alias);
};

class CASConstActionProxy final : public CASProxyBase
{
public:
    CASConstActionProxy(CASProxyOwner& owner, DataModel::Objects::IConstAction* action)
        : CASProxyBase(owner, kActionKind), mAction(action)
    {
    }
    void Disconnect() override { mAction = nullptr; }
    void Call();

private:
    DataModel::Objects::IConstAction* mAction;
};

/** A collection: one proxy owner per element, dropped when the collection shrinks and filled by
    the engine once the change has ended. */
class CASCollectionProxy final : public CASProxyBase
{
public:
    CASCollectionProxy(CASProxyOwner& owner, DataModel::IConstCollection* collection, std::size_t elementProxyCount,
                       Core::ICommand* beginUpdate, Core::ICommand* endUpdate);
    ~CASCollectionProxy() override;
    void Disconnect() override;

    void SetElementCount(std::size_t count);
    std::size_t GetElementCount() const noexcept { return mElements.size(); }
    CASProxyOwner* GetElementOwner(std::size_t index) const
    {
        return index < mElements.size() ? mElements[index] : nullptr;
    }
    DataModel::IConstCollection* GetCollection() const noexcept { return mCollection; }
    void* Index(asUINT index) const;

private:
    void OnCountChanging(int count);
    void OnCountChanged();

    DataModel::IConstCollection* mCollection;
    std::size_t mElementProxyCount;
    std::vector<CASProxyOwner*> mElements;
    Core::ICommand* mBeginUpdate;
    Core::ICommand* mEndUpdate;
    Core::TArgCommand<CASCollectionProxy, int> mCountChanging{this, &CASCollectionProxy::OnCountChanging};
    Core::TCommand<CASCollectionProxy> mCountChanged{this, &CASCollectionProxy::OnCountChanged};
};

/** An event: script functions subscribed to it run, nested in the script executing on the
    notifying thread, when it fires. */
class CASEventProviderProxy final : public CASProxyBase
{
public:
    CASEventProviderProxy(CASProxyOwner& owner, Core::IEventProvider* provider)
        : CASProxyBase(owner, kEventKind), mProvider(provider)
    {
    }
    ~CASEventProviderProxy() override;
    void Disconnect() override;
    CASEventProviderProxy& AddCallback(asIScriptFunction* callback);
    CASEventProviderProxy& RemoveCallback(asIScriptFunction* callback);
    std::size_t GetCallbackCount() const noexcept;

private:
    // An entry removed while the event dispatches stays in the list, marked, until the outermost
    // dispatch ends, so that no dispatch steps onto a freed entry.
    struct SCallback
    {
        asIScriptFunction* function;
        bool removed;
    };
    void OnEvent();
    void DropCallbacks();
    void Compact();

    Core::IEventProvider* mProvider;
    Core::TCommand<CASEventProviderProxy> mListener{this, &CASEventProviderProxy::OnEvent};
    std::vector<SCallback> mCallbacks;
    int mDispatching = 0;
    bool mListening = false;
};

// Registration, one function per kind: false without an engine. Each registers the class under
// the name given (or its kind's name) in the namespace, with the methods of its base kinds.
bool RegisterObjectClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterEventClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterConstParamClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterParamClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterConstStringClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterStringClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterConstCurveClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterCurveClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterConstSurfaceClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterSurfaceClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterConstPropertyClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterPropertyClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterConstGroupClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterGroupClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterActionClass(asIScriptEngine* engine, const char* name, const char* nameSpace);
bool RegisterCollectionClass(asIScriptEngine* engine, const char* name, const char* elementClass,
                             const char* nameSpace);
/** The kind's class under a name (null: the kind's own) in a namespace. */
bool RegisterKindClass(asIScriptEngine* engine, int kind, const char* name, const char* nameSpace);

} // namespace Velmor::AppEngineAngelScript
