/*
 * Checks the commands that bind skin controllers to model objects by identifier. Each test fills
 * an SControlModel, whose dictionary maps names to capture objects, builds commands from that
 * dictionary, a controller, the controller's connecting method and a name, and then runs them.
 * Execute looks the name up and reports success as a bool, and failures leave a message in the
 * model's log. The tests then compare the controller's pointer with the model's member, or write
 * through the controller and read the member back. A final test disconnects a controller while a
 * gesture is open.
 */
#include "Velmor/Views/SkinUI/ControlConnectCommands.h"

#include "Velmor/AppEngine/Connect/CAppObjectsDictionary.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurface.h"
#include "Velmor/Runtime/CDynamicObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmor::AppEngine
{
namespace
{

using namespace DataModel::Controls;

/** A hand-filled model: a writable parameter, a read-only one, a string, a curve, a surface and
    an action. */
struct SControlModel
{
    // Registers the members under the names the tests connect to. They are handed over by address
    // with a false flag because they belong to this struct, so the struct must outlive whatever
    // still points at them.
    SControlModel()
    {
        const DataModel::CDynamicObjectContext context;
        objects.AddObject("gain", DataModel::CreateDynamicObject(context, &gain, false), 1);
        // The cast to the const interface is what makes this entry read-only. CCaptureParam is the
        // same type that gain uses, and passing &meter uncast would register it just as gain is,
        // so a knob would no longer be refused.
        objects.AddObject("meter",
                          DataModel::CreateDynamicObject(context, static_cast<DataModel::IConstCaptureParam*>(&meter),
                                                         false),
                          1);
        objects.AddObject("title", DataModel::CreateDynamicObject(context, &title, false), 1);
        objects.AddObject("response", DataModel::CreateDynamicObject(context, &curve, false), 1);
        objects.AddObject("map", DataModel::CreateDynamicObject(context, &surface, false), 1);
        objects.AddObject("reset", DataModel::CreateDynamicObject(context, &action, false), 1);
    }

    // Copies the log texts in the order they were logged, without filtering by severity, so an
    // empty result means that nothing at all was logged.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const auto& entry : log.GetEntries())
            errors.emplace_back(entry.text.GetString());
        return errors;
    }

    DataModel::Objects::CCaptureParam gain;
    DataModel::Objects::CCaptureParam meter;
    DataModel::Objects::CCaptureString title;
    DataModel::Objects::CCaptureCurve curve;
    DataModel::Objects::CCaptureSurface surface;
    DataModel::Objects::CAction action;
    // Must stay declared before objects: members are built in declaration order and destroyed in
    // reverse, so the dictionary that holds this log's address is gone before the log is.
    CoreUtilities::CMemMessageLog log;
    CAppObjectsDictionary objects{&log};
};

TEST(ControlConnectCommands, EveryControllerConnectsToItsKind)
{
    SControlModel model;
    CStringViewer stringViewer;
    CStringControl stringControl;
    CParamTextViewer textViewer;
    CParamTextControl textControl;
    CParamControl knob;
    CParamViewer meter;
    CCurveViewer curveViewer;
    CSurfaceViewer surfaceViewer;
    CActionControl button;

    // Holding the commands by their common base lets one loop run commands for different
    // controller types. The vector is declared after the controllers, so it is destroyed before
    // the objects its commands refer to.
    std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> commands;
    commands.emplace_back(new CStringViewerConnectCommand(model.objects, stringViewer, &CStringViewer::Connect, "title"));
    commands.emplace_back(
        new CStringControlConnectCommand(model.objects, stringControl, &CStringControl::Connect, "title"));
    commands.emplace_back(
        new CParamTextViewerConnectCommand(model.objects, textViewer, &CParamTextViewer::Connect, "gain"));
    commands.emplace_back(
        new CParamTextControlConnectCommand(model.objects, textControl, &CParamTextControl::Connect, "gain"));
    // Four controllers share gain: two text controllers, this knob and the meter. Connecting one
    // must not push another out, which the GetParam checks below confirm.
    commands.emplace_back(new CParamControlConnectCommand(model.objects, knob, &CParamControl::Connect, "gain"));
    commands.emplace_back(new CParamViewerConnectCommand(model.objects, meter, &CParamViewer::Connect, "gain"));
    commands.emplace_back(
        new CCurveViewerConnectCommand(model.objects, curveViewer, &CCurveViewer::Connect, "response"));
    commands.emplace_back(
        new CSurfaceViewerConnectCommand(model.objects, surfaceViewer, &CSurfaceViewer::Connect, "map"));
    commands.emplace_back(new CActionControlConnectCommand(model.objects, button, &CActionControl::Connect, "reset"));
    for (auto& command : commands)
        EXPECT_TRUE(command->Execute());
    EXPECT_TRUE(model.Errors().empty());

    EXPECT_EQ(stringViewer.GetValue(), model.title.GetValue());
    EXPECT_EQ(textViewer.GetParam(), &model.gain);
    EXPECT_EQ(textControl.GetParam(), &model.gain);
    EXPECT_EQ(knob.GetParam(), &model.gain);
    EXPECT_EQ(meter.GetParam(), &model.gain) << "a meter accepts a writable parameter";
    EXPECT_EQ(curveViewer.GetCurve(), &model.curve);
    EXPECT_EQ(surfaceViewer.GetSurface(), &model.surface);
    EXPECT_EQ(button.GetAction(), &model.action);
    EXPECT_TRUE(button.IsEnabled());
    // The string control is checked by writing: the typed text has to arrive in the model's own
    // string, which also proves it was connected to title.
    stringControl.SetValue("typed");
    EXPECT_STREQ(model.title.GetValue(), "typed");

    // The controllers sharing gain let go of it explicitly while the model is still alive.
    knob.Disconnect();
    meter.Disconnect();
    textViewer.Disconnect();
    textControl.Disconnect();
}

TEST(ControlConnectCommands, FailuresAreLoggedInDocumentOrderAndTheOthersStillConnect)
{
    SControlModel model;
    CParamControl knob;
    CParamControl outputKnob;
    CParamViewer meter;
    CParamControl connected;
    std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> commands;
    // The name title exists but holds a string, so the lookup succeeds and the type check fails.
    // The next command repeats this with a viewer to show that the message names the kind of
    // object asked for.
    commands.emplace_back(new CParamControlConnectCommand(model.objects, knob, &CParamControl::Connect, "title"));
    commands.emplace_back(new CParamViewerConnectCommand(model.objects, meter, &CParamViewer::Connect, "title"));
    commands.emplace_back(
        new CParamControlConnectCommand(model.objects, outputKnob, &CParamControl::Connect, "meter"));
    // Placed between failing commands on purpose: it has to connect although three commands before
    // it failed.
    commands.emplace_back(new CParamControlConnectCommand(model.objects, connected, &CParamControl::Connect, "gain"));
    commands.emplace_back(new CParamControlConnectCommand(model.objects, knob, &CParamControl::Connect, "nothing"));
    // A null identifier is treated as a name that does not exist, and its message starts with an
    // empty name before the colon.
    commands.emplace_back(new CParamControlConnectCommand(model.objects, knob, &CParamControl::Connect, nullptr));
    bool all = true;
    // Execute stands on the left of && so that it runs even when all is already false. Swapped
    // round, the first failure would skip the remaining commands and their messages.
    for (auto& command : commands)
        all = command->Execute() && all;
    EXPECT_FALSE(all);
    // Six commands give five messages, because the successful one for gain logs nothing. The order
    // is the order of execution.
    EXPECT_EQ(model.Errors(), (std::vector<std::string>{
                                  "title: Unknown parameter identifier (wrong object type).",
                                  "title: Unknown read only parameter identifier (wrong object type).",
                                  "meter: Unknown parameter identifier (wrong object type).",
                                  "nothing: Unknown identifier (object does not exist).",
                                  ": Unknown identifier (object does not exist).",
                              }));
    EXPECT_EQ(knob.GetParam(), nullptr);
    EXPECT_EQ(meter.GetParam(), nullptr);
    EXPECT_EQ(outputKnob.GetParam(), nullptr) << "a knob refuses a read-only parameter";
    EXPECT_EQ(connected.GetParam(), &model.gain);
    connected.Disconnect();
}

TEST(ControlConnectCommands, AViewerConfigurationConnectsToAParameterInfo)
{
    SControlModel model;
    DataModel::Objects::CParamInfo info(DataModel::Objects::EParamType::Real, "Freq", nullptr, nullptr, nullptr, 0, 4,
                                        0);
    // Built by hand to publish a bare parameter info without a parameter. The info is a local,
    // hence the false ownership flag, and it is filed under the id of its read-only interface.
    auto* infoObject = new Runtime::CDynamicObject();
    infoObject->AddInterface(new Core::TOwnership<const DataModel::Objects::IConstParamInfo>(&info, false),
                             DataModel::Objects::IConstParamInfo::InterfaceId);
    model.objects.AddObject("freq_info", infoObject, 1);
    CParamViewerConfig ruler;
    CParamViewerConfigConnectCommand command(model.objects, ruler, &CParamViewerConfig::SetParamInfo, "freq_info");
    EXPECT_TRUE(command.Execute());
    EXPECT_EQ(ruler.GetParamInfo(), &info);
    // The info runs from 0 to 4, so the value 1 sits a quarter of the way along the ruler: 1 / 4 =
    // 0.25.
    EXPECT_DOUBLE_EQ(ruler.ValueToPosition(true, 1.0), 0.25);
    CParamViewerConfigConnectCommand wrong(model.objects, ruler, &CParamViewerConfig::SetParamInfo, "title");
    EXPECT_FALSE(wrong.Execute());
    EXPECT_EQ(model.Errors(), (std::vector<std::string>{"title: Unknown parameter info identifier (wrong object type)."}));
    ruler.Disconnect();
}

TEST(ControlConnectCommands, TheUnloadDisconnectCommandEndsAnOpenGesture)
{
    SControlModel model;
    CParamControl knob;
    CParamControlConnectCommand connect(model.objects, knob, &CParamControl::Connect, "gain");
    ASSERT_TRUE(connect.Execute());
    // The command reaches the knob only through IDisconnect, so the same command type can end the
    // connection of other controller kinds.
    Core::TCommand<Core::IDisconnect> disconnect(&knob, &Core::IDisconnect::Disconnect);
    knob.BeginCapture();
    ASSERT_TRUE(model.gain.IsCapturing());
    disconnect.Execute(); // the skin unloads in the middle of a drag
    // Nothing here ends the capture on the knob, so Disconnect has to end it; otherwise the
    // parameter would stay captured with no controller left to release it.
    EXPECT_FALSE(model.gain.IsCapturing());
    EXPECT_EQ(knob.GetParam(), nullptr);
}

} // namespace
} // namespace Velmor::AppEngine
