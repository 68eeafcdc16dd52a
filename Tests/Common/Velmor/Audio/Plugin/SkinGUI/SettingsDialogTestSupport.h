/*
 * Supplies what the settings tests need around a dialog: a controller with CC lists, parameters
 * with a fixed range, their infos, and a screenshot helper. CController and CParams own what they
 * hand out, while CInfos only looks through to a CParams. The controller's list sizes and the
 * number of parameters are given separately, so a test that needs them equal has to match them
 * itself.
 */
#pragma once

#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCMessage.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"
#include "Velmor/Audio/Plugin/Detail/TMIDICCSettingVector.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDIController.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/Private/Screenshots.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/EditorTestSupport.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin::EditorTest
{

using CSettingsList = Detail::TMIDICCSettingVector<CMIDICCSetting>;

/** Input and output CC lists and the last control change. */
class CController final : public IMIDIController
{
public:
    // Sets the lengths of the two lists. A test may give more settings than there are parameters,
    // to see what happens to those without a row.
    CController(int inputs, int outputs) : inputList(inputs), outputList(outputs) {}
    const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const override { return inputList; }
    Containers::IVector<IMIDICCSetting>& GetInputCCSettings() override { return inputList; }
    const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const override { return outputList; }
    Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return outputList; }
    IConstMIDICCMessage& GetLastCCMessage() override { return message; }
    Core::IEventProvider& GetEventProvider() override { return event; }

    // Public, so that a test can prepare settings and read the results without going through the
    // interface.
    CSettingsList inputList, outputList;
    // Setting this message is how a test plays an incoming control change.
    CMIDICCMessage message;
    Core::CEventProvider event;
};

/** Parameters named as given, 0 … 10 in "dB". */
class CParams final : public IPluginGUIConnections::IParams
{
public:
    using Item = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
    explicit CParams(const std::vector<const char*>& names)
    {
        for (const char* name : names)
        {
            auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
            auto& info = param->GetInfoObject();
            info.SetName(name);
            info.SetUnit("dB");
            info.SetMinValue(0);
            info.SetMaxValue(10);
            // Each parameter has its own allocation, so references from GetItem stay valid when
            // the vector grows.
            params.push_back(std::move(param));
        }
    }
    int GetCount() const override { return static_cast<int>(params.size()); }
    // The index is not checked; it must lie between 0 and GetCount() - 1.
    const Item& GetItem(int index) const override { return *params[static_cast<std::size_t>(index)]; }
    Item& GetItem(int index) override { return *params[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
};

/** The infos of parameters, as the global settings size their lists by them. */
class CInfos final : public Containers::IConstVector<DataModel::Objects::IConstParamInfo>
{
public:
    // Keeps a reference, so the parameters must outlive this object. A temporary works for a call
    // that reads the infos only while it runs.
    explicit CInfos(const CParams& params) : mParams(params) {}
    int GetCount() const override { return mParams.GetCount(); }
    const DataModel::Objects::IConstParamInfo& GetItem(int index) const override
    {
        return mParams.GetItem(index).GetInfo();
    }

private:
    const CParams& mParams;
};

/** Writes the window as drawn now to name.png in the folder VELMOR_SCREENSHOTS names. */
inline void Screenshot(GUI::IGUIBackend& backend, GUI::BackendWindow window, GUI::CWidget& content, const char* name)
{
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    // Without the variable nothing is drawn or written, so tests can call this without a
    // condition.
    if (folder == nullptr)
        return;
    // Painting comes first because the file is written from the window's back buffer, which would
    // otherwise hold an older picture.
    GUI::PaintWindow(backend, window, [&](Graphics::IDrawSurface& surface) { content.DrawTree(surface); });
    GUI::Private::WriteBackBufferToPNGFile(backend, window, (std::string(folder) + "/" + name + ".png").c_str());
}

} // namespace Velmor::Audio::Plugin::EditorTest
