#pragma once

namespace Velmor::Core
{
class ICommand;
}
namespace Velmor::DataModel
{
class IConstObjectInfo;
}

namespace Velmor::AppEngine
{

class ISkinModel;

/** Keeps the model told of changes to the saveable metadata values of an object (and of their
    own metadata values, recursively): each value's change event, made for the model's thread
    invoker, runs the non-null commands on that thread. The model adopts the event objects and
    the registrations; the commands are borrowed and must live as long as the model holds them. */
void ListenToMetadataValues(ISkinModel& model, const DataModel::IConstObjectInfo& info, Core::ICommand* first,
                            Core::ICommand* second);

} // namespace Velmor::AppEngine
