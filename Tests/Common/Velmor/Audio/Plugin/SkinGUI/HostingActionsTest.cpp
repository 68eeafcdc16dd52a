#include "Velmor/Audio/Plugin/SkinGUI/HostingActions.h"

#include "Velmor/AppEngine/CSkinModel.h"
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/CSkinParser.h"
#include "Velmor/AppEngine/ICustomAction.h"
#include "Velmor/AppEngine/ICustomActionFactory.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::Plugin
{
namespace
{

class CNoActions final : public AppEngine::ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) const override { return nullptr; }
};

TEST(HostingActionsTest, TheThreeHostingTypesComeAndGoWithTheConnection)
{
    ::Velmor::Testing::CManualTimerProvider timer;
    ::Velmor::Testing::CQueuedInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinModel model{&timer, &invoker, nullptr, &log};
    AppEngine::CSkinParser parser{&log};
    AppEngine::CSkinModelFactory factory{&log, &parser, &model, nullptr};
    const char* const types[] = {"load_plugin_action", "PluginHost::ShowPluginMenu", "PluginHost::LoadPluginPreset"};

    RegisterHostingActionFactories(factory, {});
    RegisterHostingActionFactories(factory, {}); // connecting again replaces them
    for (const char* type : types)
        EXPECT_FALSE(factory.RegisterActionFactory(type, new CNoActions, true)) << type << " is registered";
    UnregisterHostingActionFactories(factory);
    for (const char* type : types)
        EXPECT_TRUE(factory.RegisterActionFactory(type, new CNoActions, true)) << type << " is free again";
}

} // namespace
} // namespace Velmor::Audio::Plugin
