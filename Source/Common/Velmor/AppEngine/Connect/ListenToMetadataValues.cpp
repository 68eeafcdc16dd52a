/*
 * Walks the names in an object's metadata and subscribes up to two commands to each value that can
 * be saved, then descends into that value's own metadata with the same commands. A name is asked
 * for under up to three interfaces in turn: as a probe, for the event object that the model keeps,
 * and for the nested info.
 */
#include "Velmor/AppEngine/Connect/ListenToMetadataValues.h"

#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Core/Events/IValueChangedEventProvider.h"
#include "Velmor/CoreUtilities/CCallbackHelper.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"
#include "Velmor/Serialization/IValueSerializable.h"

#include <memory>

namespace Velmor::AppEngine
{

void ListenToMetadataValues(ISkinModel& model, const DataModel::IConstObjectInfo& info, Core::ICommand* first,
                            Core::ICommand* second)
{
    const Runtime::INamedObjectsFactory* metadata = info.GetMetadata();
    if (metadata == nullptr || (first == nullptr && second == nullptr))
        return;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(metadata->GetNames());
    if (names == nullptr)
        return;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* name = names->GetValue();
        if (name == nullptr)
            continue;
        // Only values that can be saved are followed.
        std::unique_ptr<Serialization::IValueSerializable> saveable(static_cast<Serialization::IValueSerializable*>(
            metadata->GetObject(name, Serialization::IValueSerializable::InterfaceId, nullptr)));
        if (saveable == nullptr)
            continue;
        // This object only answered whether the value can be saved, so it is freed before the same
        // name is asked for its event.
        saveable.reset();

        auto* changes = static_cast<Core::IValueChangedEventProvider*>(
            metadata->GetObject(name, Core::IValueChangedEventProvider::InterfaceId, model.GetThreadInvoker()));
        if (changes != nullptr)
        {
            // The event object has to outlive this call, because the helpers below are registered
            // with its provider.
            model.AdoptObject(new CoreUtilities::TDestroyAdapter<Core::IValueChangedEventProvider>(changes));
            // One registration per non-null command: with second null a value gets one helper, and
            // the same command passed twice would run twice for each change.
            for (Core::ICommand* command : {first, second})
            {
                if (command == nullptr)
                    continue;
                auto* helper = new CoreUtilities::CCallbackHelper(*changes->GetValueChangedEventProvider(), command);
                model.AdoptObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CCallbackHelper>(helper));
            }
        }
        // Reached even when the value offers no change event, so the values nested in it are still
        // followed.
        std::unique_ptr<const DataModel::IConstObjectInfo> itemInfo(static_cast<const DataModel::IConstObjectInfo*>(
            metadata->GetObject(name, DataModel::IConstObjectInfo::InterfaceId, nullptr)));
        if (itemInfo != nullptr)
            ListenToMetadataValues(model, *itemInfo, first, second);
    }
}

} // namespace Velmor::AppEngine
