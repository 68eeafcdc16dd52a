/*
 * Looks up the model objects a slot works with by the identifiers in its attributes, and holds
 * small helpers to read and write them. Find fills the pointers and Clear nulls them again; an
 * object that was not found stays null, so users test each pointer or go through the write
 * helpers, which skip null.
 */
#include "Velmor/Audio/PluginHost/SlotUI/Detail/SlotModelObjects.h"

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/ModelObjectLookup.h"
#include "Velmor/Core/ICapture.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <type_traits>

namespace Velmor::Audio::PluginHost::Detail
{

namespace
{

// The order is that of the counts array, which is read by fixed index elsewhere.
constexpr const char* kSlotCountIds[4] = {"dsp.connected_inputs_count", "dsp.connected_outputs_count",
                                          "dsp.input_busses_count", "dsp.output_busses_count"};

} // namespace

// The three vectors are appended to, so a second Find needs a Clear before it or the old entries
// stay in front.
void SSlotModelObjects::Find(AppEngine::IAppModelConnect& model, const SSlotAttributes& a, Core::IMessageLog* log)
{
    invoker = model.GetThreadInvoker();
    timers = model.GetTimerProvider();
    // The interface to look for is deduced from the target pointer's type. An empty identifier
    // means the attribute was not given, and leaves the target null without a log entry.
    const auto find = [&](auto*& target, const std::string& id, bool report = true) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(target)>>;
        if (id.empty())
            return;
        std::string problem;
        target = FindModelObject<T>(model, id, problem);
        if (target == nullptr && report && log != nullptr)
            log->Log(0, problem.c_str(), 0);
    };
    find(slotView, a.pluginPropertyId);
    // The same property is looked up again for its writable face; the first lookup has already
    // reported a missing one.
    find(slot, a.pluginPropertyId, false);
    find(sampleRate, a.sampleRateParamId);
    find(blockSize, a.maxBlockSizeParamId);
    // The host's channel counts are the model's own objects: a model without them simply has none.
    for (int i = 0; i < 4; ++i)
        find(counts[i], kSlotCountIds[i], false);
    find(alive, std::string("alive"));
    find(alwaysOnTop, a.alwaysOnTopParamId);
    find(name, a.nameStringId);
    find(customName, a.customNameStringId);
    find(folders, a.pluginFoldersStringId);
    find(message, a.messageStringId);
    find(error, a.errorParamId);
    find(loaded, a.loadedParamId);
    find(bypass, a.bypassParamId);
    find(showEditor, a.showEditorParamId);
    find(hPosition, a.editorHPositionParamId);
    find(vPosition, a.editorVPositionParamId);
    find(trackUndo, a.trackUndoParamId);
    find(mapping, a.paramMappingPropertyId);
    find(routing, a.midiRoutingPropertyId);
    find(global, std::string("global"), false);
    // One entry is added per identifier, null when not found, so positions match the identifier
    // lists.
    for (const std::string& id : a.mappingParamIds)
        find(controls.emplace_back(nullptr), id);
    for (const std::string& id : a.mappingNameStringIds)
        find(controlNames.emplace_back(nullptr), id);
    for (const std::string& id : a.mappingEnabledParamIds)
        find(enabledParams.emplace_back(nullptr), id);
}

void SSlotModelObjects::Clear()
{
    *this = SSlotModelObjects();
}

const CAudioPluginPropertyValue* SSlotModelObjects::SlotValue() const
{
    if (slotView == nullptr)
        return nullptr;
    return static_cast<const CAudioPluginPropertyValue*>(
        slotView->GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
}

// "dsp.input_property12" gives 12, and "dsp.input_property 7b" gives 7: leading blanks are skipped
// and reading stops at the first other character.
int ParseSlotIndex(const std::string& propertyId)
{
    static const std::string kStem = "dsp.input_property";
    std::string rest = propertyId;
    // Each search starts from the front, because an erase can join the text around it into a new
    // match.
    for (std::size_t at = rest.find(kStem); at != std::string::npos; at = rest.find(kStem))
        rest.erase(at, kStem.size());
    std::size_t i = 0;
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i])) != 0)
        ++i;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-'))
        negative = rest[i++] == '-';
    long long value = 0;
    bool digits = false;
    for (; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) != 0; ++i)
    {
        digits = true;
        // Capping at each digit keeps the sum far inside long long, however many digits follow:
        // "99999999999" ends as 2147483647.
        value = std::min<long long>(value * 10 + (rest[i] - '0'), INT_MAX);
    }
    if (!digits)
        return -1;
    return static_cast<int>(negative ? -value : value);
}

void WriteSlotParam(DataModel::ICaptureParam* param, double value)
{
    if (param == nullptr)
        return;
    param->BeginCapture();
    param->SetValue(value);
    param->EndCapture();
}

void WriteSlotString(DataModel::ICaptureString* string, const std::string& text)
{
    if (string == nullptr)
        return;
    string->BeginCapture();
    string->SetValue(text.c_str());
    string->EndCapture();
}

std::string SlotTextOf(const DataModel::IConstCaptureString* string)
{
    // Null text is caught too, since a std::string must not be built from a null pointer.
    const char* text = string != nullptr ? string->GetValue() : nullptr;
    return text != nullptr ? text : "";
}

} // namespace Velmor::Audio::PluginHost::Detail
