/*
 * Publishes the GUI capture to the model as two actions, which begin and end a capture, and a
 * read-only boolean parameter that tells whether one is running. AddGuiObjects takes the capture,
 * the required ids and the model from the build state, and makes only those objects that are
 * required and not yet present. It does nothing for a model with a parent or when no capture is
 * set, and it reports no failure to its caller.
 */
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/CoreUtilities/CEventProviderMux.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Actions/TActionWrapper.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueWrapper.h"

namespace Velmor::AppEngine
{

namespace Detail
{

void AddGuiObjects(CModelBuildState& state)
{
    if (state.mParent != nullptr || state.mGuiCapture == nullptr)
        return;
    // Only ids not taken yet: a model built again keeps the objects it has.
    auto wanted = [&](const char* id) {
        return state.mRequiredIds->IsObjectIdIncluded(id) && state.mObjects->GetObject(id) == nullptr;
    };
    using Action = DataModel::Objects::TActionWrapper<Core::ICapture>;
    if (wanted("gui.BeginCapture"))
        (void)state.mModel->AddAction("gui.BeginCapture", new Action(*state.mGuiCapture, &Core::ICapture::BeginCapture),
                                      state.mRequiredIds, true);
    if (wanted("gui.EndCapture"))
        (void)state.mModel->AddAction("gui.EndCapture", new Action(*state.mGuiCapture, &Core::ICapture::EndCapture),
                                      state.mRequiredIds, true);
    // "gui.capturing" follows the gesture's begin and end events; a capture without them has none.
    if (wanted("gui.capturing") && state.mGuiCapture->GetBeginCaptureEventProvider() != nullptr &&
        state.mGuiCapture->GetEndCaptureEventProvider() != nullptr)
    {
        // Merges the begin and end events into one provider, so the parameter announces a change
        // on either edge of the gesture.
        auto* changes = new CoreUtilities::CEventProviderMux(*state.mGuiCapture->GetBeginCaptureEventProvider(),
                                                             *state.mGuiCapture->GetEndCaptureEventProvider());
        // The wrapper below receives the mux as a plain pointer, so the mux is handed to the
        // model, which keeps it for the wrapper to use.
        state.mModel->AdoptObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(changes));
        using Capturing = DataModel::TConstCaptureValueWrapper<Core::IConstCapture, DataModel::Objects::IConstParamInfo,
                                                               DataModel::Objects::CParamInfo, bool>;
        auto* capturing = new Capturing(state.mGuiCapture, &Core::IConstCapture::IsCapturing, changes);
        // As a boolean the parameter runs from 0 to 1 and defaults to 0, meaning no capture.
        capturing->GetInfoForChange().CopyFrom(
            DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Boolean, "User Capture", "",
                                           "Reflects the state of GUI user capture", nullptr, 0.0, 1.0, 0.0));
        (void)state.mModel->AddConstParam("gui.capturing", capturing, state.mRequiredIds, true);
    }
}

} // namespace Detail
} // namespace Velmor::AppEngine
