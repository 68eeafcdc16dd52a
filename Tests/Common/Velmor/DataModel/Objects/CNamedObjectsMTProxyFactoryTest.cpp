#include "Velmor/DataModel/Objects/CNamedObjectsMTProxyFactory.h"

#include "Common/Velmor/System/SchedulingFakes.h"
#include "Velmor/Core/IValueChangedEventProvider.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/CCaptureParam.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/Runtime/CDynamicObject.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"
#include "Velmor/System/CMutexThreadInvoker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velmor::DataModel::Objects
{
namespace
{

using System::CMutexThreadInvoker;
using System::Testing::CFunctionCommand;
using System::Testing::CQueuedInvoker;

// The local thread, run by hand; the source's notifications come from elsewhere.
class CLocalInvoker : public CQueuedInvoker
{
public:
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
        object->AddInterface(new Core::TOwnership<IConstObjectInfo>(&info, false), IConstObjectInfo::InterfaceId);
        object->AddInterface(new Core::TOwnership<Core::IValueChangedEventProvider>(&param, false),
                             Core::IValueChangedEventProvider::InterfaceId);
        objects.AddObject("gain", object, 1);
    }

    template <class I>
    std::unique_ptr<I> Get(const char* name, CLocalInvoker* local)
    {
        return std::unique_ptr<I>(static_cast<I*>(factory.GetObject(name, I::InterfaceId, local)));
    }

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
    EXPECT_FALSE(factory.DestroyObject(nullptr, "{00000000-0000-0000-0000-000000000000}"));
    EXPECT_TRUE(factory.HasObject("gain", IConstObjectInfo::InterfaceId));

    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(factory.CreateNamesIterator());
    ASSERT_NE(names, nullptr);
    names->First();
    ASSERT_FALSE(names->IsDone());
    EXPECT_STREQ(names->GetValue(), "gain");
}

TEST_F(CNamedObjectsMTProxyFactoryTest, DestroyObjectReleasesThroughTheNamedInterface)
{
    void* proxy = factory.GetObject("gain", IConstObjectInfo::InterfaceId, nullptr);
    ASSERT_NE(proxy, nullptr);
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

    info.SetComment("Pre-gain");
    EXPECT_STREQ(proxy->GetComment(), "Pre-gain"); // the read refreshed the copy...
    local.RunAll();
    EXPECT_EQ(changes, 1); // ...so the queued notification finds nothing new
    proxy->GetEventProvider()->PurgeListener(&onChange);
}

TEST_F(CNamedObjectsMTProxyFactoryTest, InfoProxyWithoutLocalThreadNotifiesAtOnce)
{
    auto proxy = Get<IConstObjectInfo>("gain", nullptr);
    int changes = 0;
    CFunctionCommand onChange([&] { ++changes; });
    proxy->GetEventProvider()->AddListener(onChange);
    info.SetName("Drive");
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
    EXPECT_EQ(local.Pending(), 2u);
    infoProxy.reset();
    eventProxy.reset();
    local.RunAll(); // ASan reports any use of the released proxies
}

TEST_F(CNamedObjectsMTProxyFactoryTest, ValueChangedProxyRaisesSourceChangesOnTheLocalThread)
{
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
    EXPECT_EQ(changes, 2); // one per source notification
    proxy->GetValueChangedEventProvider()->PurgeListener(&onChange);
}

} // namespace
} // namespace Velmor::DataModel::Objects
