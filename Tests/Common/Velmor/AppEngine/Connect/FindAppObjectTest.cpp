/*
 * Checks that application objects are found by identifier and interface type, and that connect
 * commands pass them on to their targets. A shared fixture fills a dictionary with a writable
 * parameter, a read-only one and a string, each wrapped as a dynamic object. The first test asks
 * FindAppObject for matching and wrong types and compares the messages. The second runs the
 * commands, which report a failed lookup to the same log.
 */
#include "Velmor/AppEngine/Connect/FindAppObject.h"

#include "Velmor/AppEngine/Connect/CAppObjectsDictionary.h"
#include "Velmor/AppEngine/Connect/TConnectByRefCommand.h"
#include "Velmor/AppEngine/Connect/TConnectCommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor;
using AppEngine::FindAppObject;
using DataModel::Objects::CCaptureParam;

namespace
{

// The member order matters: objects is given the address of log and is declared last, so it is
// destroyed first, while the log and the captured objects still exist.
struct SDictionary
{
    SDictionary()
    {
        const DataModel::CDynamicObjectContext context;
        objects.AddObject("gain", DataModel::CreateDynamicObject(context, &gain, false), 1);
        // The cast decides what can be found later. Wrapped through the const interface, meter is
        // offered as a read-only parameter only, although the object behind it is of the same
        // class as gain.
        objects.AddObject(
            "meter",
            DataModel::CreateDynamicObject(context, static_cast<DataModel::IConstCaptureParam*>(&meter), false), 1);
        objects.AddObject("title", DataModel::CreateDynamicObject(context, &title, false), 1);
    }
    CCaptureParam gain, meter;
    DataModel::Objects::CCaptureString title;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CAppObjectsDictionary objects{&log};
};

// Connect takes a pointer and returns nothing, the method form used with TConnectByRefCommand
// below. Attach in CViewer takes a reference and returns bool, the form used with TConnectCommand.
class CKnob
{
public:
    void Connect(DataModel::ICaptureParam* param) { connected = param; }
    DataModel::ICaptureParam* connected = nullptr;
};

class CViewer
{
public:
    bool Attach(DataModel::IConstCaptureParam& param)
    {
        connected = &param;
        return true;
    }
    DataModel::IConstCaptureParam* connected = nullptr;
};

} // namespace

TEST(FindAppObject, ReportsMissingAndMistypedObjects)
{
    SDictionary dictionary;
    // A writable parameter also answers a request for the read-only interface, and both give the
    // address of the original object rather than of its wrapper.
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(dictionary.objects, "gain", true), &dictionary.gain);
    EXPECT_EQ(FindAppObject<DataModel::IConstCaptureParam>(dictionary.objects, "gain", true), &dictionary.gain);
    // Asking for the general interface succeeds for the string too, which is refused below when
    // requested as a parameter.
    EXPECT_NE(FindAppObject<Runtime::IDynamicObject>(dictionary.objects, "title", true), nullptr);
    EXPECT_EQ(dictionary.log.GetMessageCount(), 0);

    // The lookups return different pointer types. Each converts to void*, so one table can hold
    // them all.
    const struct
    {
        const char* id;
        std::function<void*()> find;
        const char* message;
    } cases[] = {
        {"missing", [&] { return FindAppObject<DataModel::ICaptureParam>(dictionary.objects, "missing", true); },
         "missing: Unknown identifier (object does not exist)."},
        {"null", [&] { return FindAppObject<DataModel::ICaptureParam>(dictionary.objects, nullptr, true); },
         ": Unknown identifier (object does not exist)."},
        {"string as parameter",
         [&] { return FindAppObject<DataModel::ICaptureParam>(dictionary.objects, "title", true); },
         "title: Unknown parameter identifier (wrong object type)."},
        {"string as read-only parameter",
         [&] { return FindAppObject<DataModel::IConstCaptureParam>(dictionary.objects, "title", true); },
         "title: Unknown read only parameter identifier (wrong object type)."},
        {"read-only as writable",
         [&] { return FindAppObject<DataModel::ICaptureParam>(dictionary.objects, "meter", true); },
         "meter: Unknown parameter identifier (wrong object type)."},
        {"parameter as action",
         [&] { return FindAppObject<DataModel::Objects::IConstAction>(dictionary.objects, "gain", true); },
         "gain: Unknown action identifier (wrong object type)."},
        {"parameter as event", [&] { return FindAppObject<Core::IEventProvider>(dictionary.objects, "gain", true); },
         "gain: Unknown event identifier (wrong object type)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Clearing first makes entry 0 the message of this case. A null identifier is reported
        // like an unknown one, with nothing before the colon.
        dictionary.log.Clear();
        EXPECT_EQ(c.find(), nullptr);
        ASSERT_EQ(dictionary.log.GetMessageCount(0), 1);
        EXPECT_STREQ(dictionary.log.GetEntries()[0].text.GetString(), c.message);
    }

    dictionary.log.Clear();
    // With false as the last argument the lookup fails without a message.
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(dictionary.objects, "missing", false), nullptr);
    // Without a log, a lookup that asks for reporting still just returns null. The test's own log
    // stays attached to nothing and must remain empty.
    dictionary.objects.SetMessageLog(nullptr);
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(dictionary.objects, "title", true), nullptr);
    EXPECT_EQ(dictionary.log.GetMessageCount(), 0);
}

TEST(TConnectByRefCommand, ConnectsTheTargetOnlyToAnObjectOfItsKind)
{
    SDictionary dictionary;
    CKnob knob, failing;
    CViewer viewer;
    std::string id = "gain";
    AppEngine::TConnectByRefCommand<CKnob, DataModel::ICaptureParam> connectKnob(dictionary.objects, knob,
                                                                                 &CKnob::Connect, id.c_str());
    id = "changed"; // the command keeps its own copy
    AppEngine::TConnectCommand<CViewer, DataModel::IConstCaptureParam> connectViewer(dictionary.objects, viewer,
                                                                                     &CViewer::Attach, "meter");
    // The meter is read-only and the knob wants a writable parameter, so this command can be built
    // but fails when executed.
    AppEngine::TConnectByRefCommand<CKnob, DataModel::ICaptureParam> connectMeter(dictionary.objects, failing,
                                                                                  &CKnob::Connect, "meter");
    AppEngine::TConnectByRefCommand<CKnob, DataModel::ICaptureParam> connectNothing(dictionary.objects, failing,
                                                                                    &CKnob::Connect, nullptr);

    EXPECT_TRUE(connectKnob.Execute());
    EXPECT_EQ(knob.connected, &dictionary.gain);
    EXPECT_TRUE(connectViewer.Execute());
    EXPECT_EQ(viewer.connected, &dictionary.meter);
    EXPECT_FALSE(connectMeter.Execute());
    EXPECT_FALSE(connectNothing.Execute());
    // Neither failed command gave the knob an object.
    EXPECT_EQ(failing.connected, nullptr);
    // The two failures appear in the order of execution: first the wrong type for meter, then the
    // null identifier. The two successful commands add no errors.
    ASSERT_EQ(dictionary.log.GetMessageCount(0), 2);
    EXPECT_STREQ(dictionary.log.GetEntries()[0].text.GetString(),
                 "meter: Unknown parameter identifier (wrong object type).");
    EXPECT_STREQ(dictionary.log.GetEntries()[1].text.GetString(), ": Unknown identifier (object does not exist).");
}
