/*
 * Gives a skin model access to the GUI capture gesture: two actions that begin and end it, and a
 * read-only flag that tells whether it is running. The actions call the capture directly. The flag
 * reads its state from the capture and learns of changes through a single provider that merges the
 * begin and end events. Objects are created only for ids that the skin requires.
 */
#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/CoreUtilities/CEventProviderMux.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/DataModel/Objects/TActionWrapper.h"
#include "Velmor/DataModel/TConstCaptureValueWrapper.h"

namespace Velmor::AppEngine
{

// A model with a parent gets none of these objects, and neither does a factory without a capture.
void CSkinModelFactory::AddGuiObjects()
{
    if (mParent != nullptr || mGuiCapture == nullptr)
        return;
    // Only ids not taken yet: a model built again keeps the objects it has.
    auto wanted = [&](const char* id) {
        return mRequiredIds->IsObjectIdIncluded(id) && mObjects->GetObject(id) == nullptr;
    };
    using Action = DataModel::Objects::TActionWrapper<Core::ICapture>;
    if (wanted("gui.BeginCapture"))
        (void)mModel->AddAction("gui.BeginCapture", new Action(*mGuiCapture, &Core::ICapture::BeginCapture),
                                mRequiredIds, true);
    if (wanted("gui.EndCapture"))
        (void)mModel->AddAction("gui.EndCapture", new Action(*mGuiCapture, &Core::ICapture::EndCapture), mRequiredIds,
                                true);
    // "gui.capturing" follows the gesture's begin and end events; a capture without them has none.
    if (wanted("gui.capturing") && mGuiCapture->GetBeginCaptureEventProvider() != nullptr &&
        mGuiCapture->GetEndCaptureEventProvider() != nullptr)
    {
        // The flag can listen to one provider only, but its value changes on both events, so the
        // two are merged.
        auto* changes = new CoreUtilities::CEventProviderMux(*mGuiCapture->GetBeginCaptureEventProvider(),
                                                             *mGuiCapture->GetEndCaptureEventProvider());
        // The flag gets the merged provider as a plain pointer, so the model adopts it to keep it
        // alive.
        mModel->AdoptObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(changes));
        using Capturing = DataModel::TConstCaptureValueWrapper<Core::IConstCapture, DataModel::Objects::IConstParamInfo,
                                                               DataModel::Objects::CParamInfo, bool>;
        auto* capturing = new Capturing(mGuiCapture, &Core::IConstCapture::IsCapturing, changes);
        capturing->GetInfoForChange().CopyFrom(
            DataModel::Objects::CParamInfo(DataModel::Objects::EParamType::Boolean, "User Capture", "",
                                           "Reflects the state of GUI user capture", nullptr, 0.0, 1.0, 0.0));
        (void)mModel->AddConstParam("gui.capturing", capturing, mRequiredIds, true);
    }
}

} // namespace Velmor::AppEngine
