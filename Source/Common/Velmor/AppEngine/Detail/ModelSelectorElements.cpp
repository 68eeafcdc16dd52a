// CONST_PROPERTY_SELECTOR: a read-only property showing one of several others.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Detail/ModelElements.h"

#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/Connect/TConnectCommand.h"
#include "Velmor/AppEngine/TConstCaptureObjectSelector.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <string>

namespace Velmor::AppEngine
{

namespace
{

// Gives the selector template a value to fall back on. The value type is a reference, so it needs
// an object that outlives each selector: a local static, built on the first call and shared by all
// of them.
const DataModel::Objects::IDynamicPropertyValue& EmptyPropertyValue()
{
    static const DataModel::Objects::CEmptyDynamicPropertyValue empty;
    return empty;
}

using CPropertySelector = TConstCaptureObjectSelector<const DataModel::Objects::IDynamicPropertyValue&,
                                                      DataModel::Objects::IConstCustomPropertyInfo,
                                                      DataModel::Objects::CCustomPropertyInfo, &EmptyPropertyValue>;

} // namespace

namespace Detail
{

// Registers the selector under its id, queues one connect command per listed source, and adds a
// second object, the selected index, only if something asks for it. A false answer means an error;
// an id that isn't required is a success with nothing created.
bool CreateConstPropertySelector(const Attributes& attributes, CModelBuildState& state)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        state.Log(0, "Cannot create property selector, id field is empty.");
        return false;
    }
    // An id nobody needs creates nothing, as for every other element: failing here would drop the
    // whole model for an unused object.
    if (!state.mRequiredIds->IsObjectIdIncluded(id))
        return true;
    auto* selector = new CPropertySelector();
    if (!state.mModel->AddConstProperty(id, selector, state.mRequiredIds, true))
        return false;
    state.mModel->AddDisconnectable(selector, false);
    const char* ids = attributes.GetValue("object_ids");
    if (ids == nullptr || *ids == '\0')
    {
        state.Log(0, "Cannot create property selector, custom_prop_ids field is empty.");
        return false;
    }
    // Counted while the commands are queued, because the index parameter needs the number of
    // sources before they are connected.
    int count = 0;
    CSkinModelFactory::ForEachListItem(ids, [&](const std::string& item) {
        state.AddLinkCommand(new TConnectCommand<CPropertySelector, CPropertySelector::ISource>(
            *state.mObjects, *selector, &CPropertySelector::AddSource, item.c_str()));
        ++count;
    });
    // The index has an id of its own made from the selector's: "color" gives
    // "color.selected_index". It is checked against the required ids separately, so a selector
    // used without its index gets no extra parameter.
    const std::string subId = std::string(id) + ".selected_index";
    if (!state.mRequiredIds->IsObjectIdIncluded(subId.c_str()))
        return true;
    using CIndex = DataModel::TCaptureValueWrapper<CPropertySelector, DataModel::Objects::IConstParamInfo,
                                                   DataModel::Objects::CParamInfo, int, int>;
    // The parameter reads and writes the index through the selector's own getter and setter, so
    // the selector remains the place where it is kept.
    auto* index = new CIndex(selector, &CPropertySelector::GetSelectedIndex, &CPropertySelector::SetSelectedIndex);
    auto& info = index->GetInfoForChange();
    info.SetName(subId.c_str());
    // The attributes are read before the type and range are set, so these win over whatever was
    // read. With three sources the range is -1 to 2 and the default is the first one, 0.
    const bool read = state.ReadSubObjectInfoAttributes(info, attributes, "selected_index");
    info.SetType(DataModel::Objects::EParamType::Integer);
    info.SetMinValue(-1);
    info.SetMaxValue(count - 1);
    info.SetDefaultValue(0);
    // AddParam comes first in the condition, so the parameter is added even if its attributes were
    // badly written; the failure still reaches the caller through read.
    return state.mModel->AddParam(subId.c_str(), index, state.mRequiredIds, true) && read;
}

} // namespace Detail
} // namespace Velmor::AppEngine
