/*
 * Checks a factory that answers a name and an identifier with a new proxy for an object in a
 * dictionary, working under the lock of the source's invoker. Given a local invoker, a proxy
 * queues source notifications there and raises them when it runs; without one it raises them at
 * once. The tests cover which identifiers are answered, how proxies are released, how
 * notifications merge or lapse, and whether reads, writes and serialization reach the source. The
 * dictionary, the invoker and the source objects have to outlive the factory and its proxies.
 */
#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"

#include "Support/SchedulingFakes.h"
#include "Velmor/Core/Events/IValueChangedEventProvider.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Curves/CMTCaptureCurve.h"
#include "Velmor/DataModel/Objects/Properties/CMTCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CMTCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CMTCaptureSurface.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectProxy.h"
#include "Velmor/Runtime/CDynamicObject.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/CReadDataStreamAttribute.h"
#include "Velmor/Serialization/CWriteDataStreamAttribute.h"
#include "Velmor/Serialization/IValueSerializable.h"
#include "Velmor/System/Threads/CMutexThreadInvoker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velmor::DataModel::Objects
{
namespace
{

using System::CMutexThreadInvoker;
using Velmor::Testing::CFunctionCommand;
using Velmor::Testing::CQueuedInvoker;

// The local thread, run by hand; the source's notifications come from elsewhere.
class CLocalInvoker : public CQueuedInvoker
{
public:
    // Answering false keeps notifications in the queue until a test calls RunAll, although the
    // tests themselves use a single thread.
    bool IsCurrentThread() override { return false; }
};

// A dictionary of one object, "gain", that offers an info and a value-changed event; the
// source thread is any caller under the invoker's lock.
class CNamedObjectsMTProxyFactoryTest : public ::testing::Test
{
protected:
    CNamedObjectsMTProxyFactoryTest()
    {
        auto* object = new Runtime::CDynamicObject();
        // The false flag leaves ownership with the fixture. Both info and param are its members,
        // so the dictionary's object must not delete them.
        object->AddInterface(new Core::TOwnership<IConstObjectInfo>(&info, false), IConstObjectInfo::InterfaceId);
        object->AddInterface(new Core::TOwnership<Core::IValueChangedEventProvider>(&param, false),
                             Core::IValueChangedEventProvider::InterfaceId);
        objects.AddObject("gain", object, 1);
    }

    // The type selects both the identifier and the cast, so the two cannot disagree. The caller
    // owns the proxy; null is kept as an empty pointer.
    template <class I>
    std::unique_ptr<I> Get(const char* name, CLocalInvoker* local)
    {
        return std::unique_ptr<I>(static_cast<I*>(factory.GetObject(name, I::InterfaceId, local)));
    }

    // Members are destroyed in reverse order, so the order here matters: the factory goes before
    // the invoker and dictionary it refers to, and the dictionary goes before the info and
    // parameter its object points at.
    CLocalInvoker local;
    CMTSharedMetadata metadata;
    CObjectInfo info{"Gain", "Input gain", nullptr};
    CCaptureParam param;
    Runtime::CDynamicObjectsDictionary objects;
    CMutexThreadInvoker sourceInvoker;
    CNamedObjectsMTProxyFactory factory{objects, sourceInvoker};
};

TEST_F(CNamedObjectsMTProxyFactoryTest, AnswersOnlyKnownNamesAndIdentifiers)
{
    for (const char* id : {IConstObjectInfo::InterfaceId, Core::IValueChangedEventProvider::InterfaceId,
                           "{00000000-0000-0000-0000-000000000000}"})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(factory.GetObject("volume", id, nullptr), nullptr);
        EXPECT_FALSE(factory.HasObject("volume", id));
    }
    EXPECT_EQ(factory.GetObject("gain", "{00000000-0000-0000-0000-000000000000}", nullptr), nullptr);
    EXPECT_EQ(factory.GetObject("gain", nullptr, nullptr), nullptr);
    EXPECT_EQ(factory.GetObject(nullptr, IConstObjectInfo::InterfaceId, nullptr), nullptr);
    // Identifiers are exact texts.
    EXPECT_EQ(factory.GetObject("gain", "{f72b56fd-f79e-4c90-9e81-d9c03ef13b48}", nullptr), nullptr);
    // An unknown identifier is refused even for a null pointer. With a known identifier null is
    // accepted, as CheckKindIdentifiers relies on.
    EXPECT_FALSE(factory.DestroyObject(nullptr, "{00000000-0000-0000-0000-000000000000}"));
    EXPECT_TRUE(factory.HasObject("gain", IConstObjectInfo::InterfaceId));

    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(factory.CreateNamesIterator());
    ASSERT_NE(names, nullptr);
    // The iterator has to be placed on the first name before it is asked for a value.
    names->First();
    ASSERT_FALSE(names->IsDone());
    EXPECT_STREQ(names->GetValue(), "gain");
}

TEST_F(CNamedObjectsMTProxyFactoryTest, DestroyObjectReleasesThroughTheNamedInterface)
{
    void* proxy = factory.GetObject("gain", IConstObjectInfo::InterfaceId, nullptr);
    ASSERT_NE(proxy, nullptr);
    // An untyped pointer does not say how to delete it, so the identifier used to obtain the proxy
    // must be given again.
    EXPECT_TRUE(factory.DestroyObject(proxy, IConstObjectInfo::InterfaceId));
    // The proxy left the source's listener list: a rename reaches nobody.
    info.SetName("Drive");
}

TEST_F(CNamedObjectsMTProxyFactoryTest, InfoProxyRaisesARenameOnTheLocalThreadUnlessAlreadyRead)
{
    info.SetMetadata(&metadata);
    auto proxy = Get<IConstObjectInfo>("gain", &local);
    ASSERT_NE(proxy, nullptr);
    EXPECT_STREQ(proxy->GetName(), "Gain");
    EXPECT_STREQ(proxy->GetComment(), "Input gain");
    // The metadata is the source's own object, not a copy.
    EXPECT_EQ(proxy->GetMetadata(), info.GetMetadata());

    int changes = 0;
    CFunctionCommand onChange([&] { ++changes; });
    proxy->GetEventProvider()->AddListener(onChange);

    info.SetName("Drive");
    EXPECT_EQ(changes, 0); // not on the source's thread
    local.RunAll();
    EXPECT_EQ(changes, 1);
    EXPECT_STREQ(proxy->GetName(), "Drive");

    // Second change: the read on the next line picks it up before the queue runs, so the count
    // stays at 1 instead of reaching 2.
    info.SetComment("Pre-gain");
    EXPECT_STREQ(proxy->GetComment(), "Pre-gain"); // the read refreshed the copy...
    local.RunAll();
    EXPECT_EQ(changes, 1); // ...so the queued notification finds nothing new
    // The listener was added by reference and is destroyed before the proxy, being declared later,
    // so it has to be removed while both still exist.
    proxy->GetEventProvider()->PurgeListener(&onChange);
}

TEST_F(CNamedObjectsMTProxyFactoryTest, InfoProxyWithoutLocalThreadNotifiesAtOnce)
{
    auto proxy = Get<IConstObjectInfo>("gain", nullptr);
    int changes = 0;
    CFunctionCommand onChange([&] { ++changes; });
    proxy->GetEventProvider()->AddListener(onChange);
    info.SetName("Drive");
    // No queue has to be run: the listener was called inside SetName.
    EXPECT_EQ(changes, 1);
    EXPECT_STREQ(proxy->GetName(), "Drive");
    proxy->GetEventProvider()->PurgeListener(&onChange);
}

TEST_F(CNamedObjectsMTProxyFactoryTest, QueuedNotificationsOfAReleasedProxyDoNothing)
{
    auto infoProxy = Get<IConstObjectInfo>("gain", &local);
    auto eventProxy = Get<Core::IValueChangedEventProvider>("gain", &local);
    ASSERT_NE(eventProxy, nullptr);
    info.SetName("Drive");
    param.GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, "", "", "", nullptr, 0.0, 1.0, 0.0));
    param.SetValue(0.5);
    // The rename waits for the info proxy and the value change for the event proxy. Both are then
    // released with their notifications still queued, which is the case under test.
    EXPECT_EQ(local.Pending(), 2u);
    infoProxy.reset();
    eventProxy.reset();
    local.RunAll(); // ASan reports any use of the released proxies
}

TEST_F(CNamedObjectsMTProxyFactoryTest, ValueChangedProxyRaisesSourceChangesOnTheLocalThread)
{
    // The range is set before the proxy exists, so this change cannot add to the count.
    param.GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, "", "", "", nullptr, 0.0, 1.0, 0.0));
    auto proxy = Get<Core::IValueChangedEventProvider>("gain", &local);
    ASSERT_NE(proxy, nullptr);
    int changes = 0;
    CFunctionCommand onChange([&] { ++changes; });
    proxy->GetValueChangedEventProvider()->AddListener(onChange);
    param.SetValue(0.25);
    param.SetValue(0.75);
    EXPECT_EQ(changes, 0);
    local.RunAll();
    EXPECT_EQ(changes, 1); // one for the notifications that arrived while it waited
    // Once the queue has run, a new change is queued again, taking the count from 1 to 2.
    param.SetValue(0.5);
    local.RunAll();
    EXPECT_EQ(changes, 2);
    proxy->GetValueChangedEventProvider()->PurgeListener(&onChange);
}

// Which of the kind's four identifiers a read-only and a writable source answer, and that each
// proxy is released through the interface its identifier names.
template <class CObject, class IInfo>
void CheckKindIdentifiers(const char* label)
{
    SCOPED_TRACE(label);
    using Kind = TCaptureObjectKind<IInfo>;
    using IConst = TIConstCaptureObject<typename Kind::ValueType, IInfo>;
    using I = TICaptureObject<typename Kind::ValueType, IInfo>;
    const CDynamicObjectContext context;
    System::CMutexThreadInvoker invoker;
    // Both objects use the invoker's own lock, so the source and its proxies exclude each other
    // through a single lock.
    CObject readOnly(&invoker.GetLock());
    CObject writable(&invoker.GetLock());
    Runtime::CDynamicObjectsDictionary objects;
    // Both entries are of the same class; the interface passed in alone decides the access on
    // offer. The false flag leaves the objects to this function's stack.
    objects.AddObject("read-only", CreateDynamicObject(context, static_cast<IConst*>(&readOnly), false), 1);
    objects.AddObject("writable", CreateDynamicObject(context, static_cast<I*>(&writable), false), 1);
    CNamedObjectsMTProxyFactory factory(objects, invoker);

    struct Case
    {
        const char* id;
        bool fromReadOnly;
    };
    // The flag is what the read-only entry should answer: its two const identifiers and neither
    // writable one. The writable entry should answer all four.
    for (const Case& c : {Case{Kind::ConstObjectId, true}, Case{Kind::ConstProxyId, true}, Case{Kind::ObjectId, false},
                          Case{Kind::ProxyId, false}})
    {
        SCOPED_TRACE(c.id);
        void* fromReadOnly = factory.GetObject("read-only", c.id, nullptr);
        EXPECT_EQ(fromReadOnly != nullptr, c.fromReadOnly);
        EXPECT_EQ(factory.HasObject("read-only", c.id), c.fromReadOnly);
        // For the two writable identifiers this pointer is null, and releasing null under a known
        // identifier still reports success.
        EXPECT_TRUE(factory.DestroyObject(fromReadOnly, c.id));
        void* fromWritable = factory.GetObject("writable", c.id, nullptr);
        EXPECT_NE(fromWritable, nullptr);
        EXPECT_TRUE(factory.HasObject("writable", c.id));
        EXPECT_TRUE(factory.DestroyObject(fromWritable, c.id));
    }
}

TEST(CNamedObjectsMTProxyFactory, ModelObjectsGetProxiesOfTheirAccessOnly)
{
    // The info type determines the value type and the four identifiers, so each object class must
    // be paired with the info type of its own kind.
    CheckKindIdentifiers<CMTCaptureParam, IConstParamInfo>("parameter");
    CheckKindIdentifiers<CMTCaptureString, IConstStringInfo>("string");
    CheckKindIdentifiers<CMTCaptureCurve, IConstCurveInfo>("curve");
    CheckKindIdentifiers<CMTCaptureSurface, IConstSurfaceInfo>("surface");
    CheckKindIdentifiers<CMTCaptureCustomProperty, IConstCustomPropertyInfo>("custom property");
}

TEST(CNamedObjectsMTProxyFactory, ParamProxyInterfaceIsTheWritableProxy)
{
    using Kind = TCaptureObjectKind<IConstParamInfo>;
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
    using IParam = TICaptureObject<double, IConstParamInfo>;
    using IParamProxy = TICaptureObjectProxy<IConstParam, IParam>;
    System::CMutexThreadInvoker invoker;
    CMTCaptureParam gain(&invoker.GetLock());
    // The range of -12 to 12 lets both 6 and -3 through unchanged.
    gain.GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, "Gain", "dB", "", nullptr, -12.0, 12.0, 0.0));
    Runtime::CDynamicObjectsDictionary objects;
    objects.AddObject("gain", CreateDynamicObject(CDynamicObjectContext(), static_cast<IParam*>(&gain), false), 1);
    CNamedObjectsMTProxyFactory factory(objects, invoker);

    std::unique_ptr<IParamProxy> proxy(static_cast<IParamProxy*>(factory.GetObject("gain", Kind::ProxyId, nullptr)));
    ASSERT_NE(proxy, nullptr);
    EXPECT_STREQ(proxy->GetInfo().GetUnit(), "dB");
    proxy->SetValue(6.0);
    EXPECT_EQ(gain.GetValue(), 6.0);
    // Pausing stops the proxy from taking new source values: the source moves on to -3 while the
    // proxy keeps the 6 it wrote.
    proxy->SetUpdateEnabled(false);
    gain.SetValue(-3.0);
    EXPECT_EQ(proxy->GetValue(), 6.0); // paused: the last copy
}

TEST(CNamedObjectsMTProxyFactory, SerializationProxiesWriteAndReadLikeTheSource)
{
    System::CMutexThreadInvoker invoker;
    CMTCaptureParam gain(&invoker.GetLock());
    // Default 0.5, current 0.25 and stored 0.75 all differ, so each check below shows which of
    // them was used.
    gain.GetInfoObject().CopyFrom(CParamInfo(EParamType::Real, "Gain", "", "", nullptr, 0.0, 1.0, 0.5));
    gain.SetValue(0.25);
    Runtime::CDynamicObjectsDictionary objects;
    objects.AddObject("gain",
                      CreateDynamicObject(CDynamicObjectContext(),
                                          static_cast<TICaptureObject<double, IConstParamInfo>*>(&gain), false),
                      1);
    CNamedObjectsMTProxyFactory factory(objects, invoker);

    std::unique_ptr<Serialization::IValueSerialize> writer(static_cast<Serialization::IValueSerialize*>(
        factory.GetObject("gain", Serialization::IValueSerialize::InterfaceId, nullptr)));
    ASSERT_NE(writer, nullptr);
    Serialization::CMemDataObject viaProxy;
    Serialization::CMemDataObject direct;
    Serialization::CWriteDataStreamAttribute viaProxyHolder(viaProxy, "value");
    Serialization::CWriteDataStreamAttribute directHolder(direct, "value");
    ASSERT_TRUE(writer->SerializeValue(viaProxyHolder));
    // This interface belongs to the dictionary's object and is merely borrowed, whereas the writer
    // above is a new proxy that has to be freed.
    const auto* own = static_cast<const Serialization::IValueSerialize*>(
        objects.GetObject("gain")->QueryInterface(Serialization::IValueSerialize::InterfaceId));
    ASSERT_TRUE(own->SerializeValue(directHolder));
    // The starting values differ, so two reads that left them untouched could not pass as equal.
    double written = 0.0;
    double expected = 1.0;
    ASSERT_TRUE(viaProxy.ReadDouble("value", written));
    ASSERT_TRUE(direct.ReadDouble("value", expected));
    EXPECT_EQ(written, expected);

    std::unique_ptr<Serialization::IValueSerializable> both(static_cast<Serialization::IValueSerializable*>(
        factory.GetObject("gain", Serialization::IValueSerializable::InterfaceId, nullptr)));
    ASSERT_NE(both, nullptr);
    Serialization::CMemDataObject stored;
    ASSERT_TRUE(stored.WriteDouble("value", 0.75));
    EXPECT_TRUE(both->DeSerializeValue(Serialization::CReadDataStreamAttribute(stored, "value")));
    EXPECT_EQ(gain.GetValue(), 0.75);
    Serialization::CMemDataObject empty;
    // The result reports that nothing was read, yet the source still changes, from 0.75 to 0.5. A
    // false result therefore does not mean the old value was kept.
    EXPECT_FALSE(both->DeSerializeValue(Serialization::CReadDataStreamAttribute(empty, "value")));
    EXPECT_EQ(gain.GetValue(), 0.5); // a missing value restores the default
}

} // namespace
} // namespace Velmor::DataModel::Objects
