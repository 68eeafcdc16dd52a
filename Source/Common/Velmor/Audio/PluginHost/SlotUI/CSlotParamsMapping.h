#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/CParamsMappingTable.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <utility>
#include <vector>

namespace Velmor::Audio::Plugin
{
class IAudioProcessor;
}
namespace Velmor::Serialization
{
class IObjectClipboard;
}

namespace Velmor::Audio::PluginHost
{

/** One slot's part of the parameter mapping: what a slot controller binds (its slot index, its
    host controls, the mapping property, the message string, the loaded processor) and the
    operations that change the table through a copy set on the property as one gesture. Every
    binding is borrowed and may be null (a control may be unbound). Runs on the model's thread,
    the main thread for a skin's model; the learners call it there too. */
class CSlotParamsMapping final
{
public:
    using ICaptureParam = DataModel::ICaptureParam;
    using ICaptureString = DataModel::ICaptureString;
    using ICaptureCustomProperty = DataModel::ICaptureCustomProperty;

    /** What a paste of a clipboard list did. */
    enum class EPasteResult
    {
        NoList,     ///< no readable list on the clipboard: nothing changed
        Complete,   ///< every listed parameter was toggled
        Incomplete, ///< the controls ran out before the end of the list
    };

    static constexpr const char* kNoControlText = "Mapping failed: no control available.";
    static constexpr const char* kNotEnoughControlsText = "Not enough controls for all parameters.";

    void SetSlotIndex(int slotIndex) noexcept { mSlotIndex = slotIndex; }
    int GetSlotIndex() const noexcept { return mSlotIndex; }
    void SetControls(std::vector<ICaptureParam*> controls) { mControls = std::move(controls); }
    const std::vector<ICaptureParam*>& GetControls() const noexcept { return mControls; }
    void SetMappingProperty(ICaptureCustomProperty* property) noexcept { mProperty = property; }
    ICaptureCustomProperty* GetMappingProperty() const noexcept { return mProperty; }
    void SetMessageString(ICaptureString* message) noexcept { mMessage = message; }
    ICaptureString* GetMessageString() const noexcept { return mMessage; }
    /** Null while the slot holds no plug-in. */
    void SetProcessor(Plugin::IAudioProcessor* processor) noexcept { mProcessor = processor; }
    Plugin::IAudioProcessor* GetProcessor() const noexcept { return mProcessor; }

    /** The property's table; an empty one when it holds none or is unbound. */
    CParamsMappingTable GetTable() const;

    /** Toggles the parameter's assignment in the table (-1: frees the slot's entries). False
        only when it cannot be assigned because no control is left; the table is unchanged then.
        A new assignment moves its control to the parameter's position and names it in the
        message string, when control, plug-in and parameter exist. */
    bool ToggleParamAssignment(CParamsMappingTable& table, int paramIndex) const;
    /** The same on the property's table, set back as one gesture; false also without property. */
    bool ToggleMappedParam(int paramIndex);
    /** Frees the slot's entries, then assigns every parameter of the loaded plug-in in order.
        False when the controls ran out; the shortage is then written to the message string
        when it is bound (else the caller warns). */
    bool MapAllParams();
    /** Puts the slot's mapped parameters on the clipboard; false when it has none. */
    bool CopyParamsMap(Serialization::IObjectClipboard& clipboard) const;
    /** Toggles each listed parameter of the clipboard's list in order. Items that are no
        parameter of the loaded plug-in (negative, or beyond its parameters) are skipped, so a
        list from another plug-in cannot clear the slot or claim controls for nothing. */
    EPasteResult PasteParamsMap(const Serialization::IObjectClipboard& clipboard);

    /** (control, parameter) of each entry of the slot whose control is bound and whose
        parameter exists in the loaded plug-in, in table order: the assignments to follow. */
    std::vector<std::pair<int, int>> GetFollowedAssignments() const;

    /** Writes the message string between a begin and an end of its capture, when bound. */
    void WriteMessage(const char* text) const;

private:
    bool IsParam(int paramIndex) const;
    void MoveControlToParam(int control, int paramIndex) const;

    int mSlotIndex = -1;
    std::vector<ICaptureParam*> mControls;
    ICaptureCustomProperty* mProperty = nullptr;
    ICaptureString* mMessage = nullptr;
    Plugin::IAudioProcessor* mProcessor = nullptr;
};

/** A value's position (0 to 1) by the parameter's position mapper, linear over its range when
    it has none; and back. */
double ParamValueToPosition(const DataModel::Objects::IConstParamInfo& info, double value);
double ParamPositionToValue(const DataModel::Objects::IConstParamInfo& info, double position);

} // namespace Velmor::Audio::PluginHost
