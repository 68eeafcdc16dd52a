// VLML_WIDGET: a skin loaded inside a widget of this one, with the objects it publishes.

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/CGUISubSkinLightWidget.h"
#include "Velmor/Views/SkinUI/CSubSkinPersistentData.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Commands/TReturnCommand.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <memory>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

using Widget = CGUISubSkinLightWidget;

/** The enclosing parser's state the sub-skin starts from: the root folder and current file,
    then what the element imports. */
int SubSkinParserFlags(const SkinAttributes& attributes)
{
    // Bit 1 goes in unconditionally; each import bit is left out only when its attribute reads as
    // false, so an import is on by default. With import_variables false and the others untouched
    // the result is 1 + 4 + 8 = 13.
    int flags = 1;
    if (!Containers::IsAttributeFalse(attributes, "import_variables"))
        flags |= 2;
    if (!Containers::IsAttributeFalse(attributes, "import_templates"))
        flags |= 4;
    if (!Containers::IsAttributeFalse(attributes, "import_defines"))
        flags |= 8;
    return flags;
}

/** The element's source and its kind: "src" wins over "innerVLML"; empty when neither is given. */
std::pair<std::string, int> DeclaredSource(const SkinAttributes& attributes)
{
    // An empty "src" counts as not given and falls through to the inline text. The kind is then
    // kInline even if that text is empty too, so callers test the text before they use the kind.
    const char* src = attributes.GetValue("src");
    if (src != nullptr && *src != '\0')
        return {src, Widget::kFile};
    const char* inner = attributes.GetValue("innerVLML");
    return {inner != nullptr ? inner : "", Widget::kInline};
}

// The visitor handed to EnumerateObjectIds: it passes each id of the sub-skin on to the target
// list, except those that belong to the sub-skin's own window and life, which must not be asked of
// the enclosing model.
class CIdCollector final : public Core::TIArgCommand<const char*>
{
public:
    explicit CIdCollector(ISkinModelExposure& target) : mTarget(target) {}
    void Execute(const char* id) override
    {
        const std::string text = id != nullptr ? id : "";
        // An id is dropped when it equals an excluded name or continues it with a dot: "alive" and
        // "alive.x" go, while "alive2" stays because the character after the prefix is not a dot.
        for (const char* excluded : {"window.loaded", "alive"})
            if (text.rfind(excluded, 0) == 0 &&
                (text.size() == std::strlen(excluded) || text[std::strlen(excluded)] == '.'))
                return;
        mTarget.AddObjectId(text.c_str());
    }

private:
    ISkinModelExposure& mTarget;
};

// Makes the objects through which the enclosing skin reaches the widget, named id plus a suffix.
// Sources and flags are made only when their full id is among the required ones, so those ids must
// be collected before this runs. A failure makes the result false but does not stop the remaining
// objects from being published.
bool PublishSubSkinObjects(Widget& widget, const SkinAttributes& attributes, CSkinBuildState& state,
                           const std::string& id)
{
    using DataModel::Objects::CParamInfo;
    using DataModel::Objects::CStringInfo;
    using DataModel::Objects::EParamType;
    using DataModel::Objects::IConstParamInfo;
    using DataModel::Objects::IConstStringInfo;
    using CSource = DataModel::TCaptureValueWrapper<Widget, IConstStringInfo, CStringInfo, const char*, const char*>;
    using CFlag = DataModel::TCaptureValueWrapper<Widget, IConstParamInfo, CParamInfo, bool, bool>;
    using CConstFlag = DataModel::TConstCaptureValueWrapper<Widget, IConstParamInfo, CParamInfo, bool>;

    CSkinModelFactory& models = state.mModelFactory;
    ISkinModelExposure& required = models.GetRequiredObjectIds();
    ISkinModel& model = models.GetModel();
    bool ok = true;
    // The event is held by reference, so each row is tied to this one widget and the table is of
    // use only while the widget exists.
    const struct
    {
        const char* suffix;
        const char* (Widget::*getter)() const;
        void (Widget::*setter)(const char*);
        Core::IEventProvider& changed;
    } sources[] = {{".src", &Widget::GetFileSource, &Widget::SetFileSource, widget.GetSourceChangedEvent()},
                   {".innerVLML", &Widget::GetInlineSource, &Widget::SetInlineSource, widget.GetInlineChangedEvent()}};
    for (const auto& source : sources)
    {
        const std::string full = id + source.suffix;
        if (!required.IsObjectIdIncluded(full.c_str()))
            continue;
        auto* wrapper = new CSource(&widget, source.getter, source.setter, &source.changed);
        CStringInfo& info = wrapper->GetInfoForChange();
        info.SetName(full.c_str());
        // Skipping the leading dot turns the suffix into the attribute name: ".src" reads "src".
        // The default is thus what the element declares, or an empty text.
        const char* declared = attributes.GetValue(source.suffix + 1);
        info.SetDefaultValue(declared != nullptr ? declared : "");
        // The call stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, short-circuiting would skip it and the wrapper would never reach the model.
        ok = model.AddString(full.c_str(), wrapper, &required, true) && ok;
    }

    const auto flagInfo = [](CParamInfo& info, const char* name, const char* texts) {
        info.SetName(name);
        info.SetType(EParamType::Boolean);
        info.SetMinValue(0);
        info.SetMaxValue(1);
        info.SetDefaultValue(0);
        info.SetValueToText(new DataModel::Objects::CEnumToText(texts, 0), true);
    };
    if (const std::string full = id + ".load_enabled"; required.IsObjectIdIncluded(full.c_str()))
    {
        auto* wrapper = new CFlag(&widget, &Widget::IsLoadEnabled, &Widget::SetLoadEnabled);
        flagInfo(wrapper->GetInfoForChange(), "Load Enabled", "Disabled;Enabled");
        ok = model.AddParam(full.c_str(), wrapper, &required, true) && ok;
    }
    // Whether the skin is loaded can only be read from outside: the wrapper has a getter and no
    // setter, goes in as a const parameter, and reports changes through the widget's event.
    if (const std::string full = id + ".loaded"; required.IsObjectIdIncluded(full.c_str()))
    {
        auto* wrapper = new CConstFlag(&widget, &Widget::IsLoaded, &widget.GetLoadedChangedEvent());
        flagInfo(wrapper->GetInfoForChange(), "Loaded", "Not loaded;Loaded");
        ok = model.AddConstParam(full.c_str(), wrapper, &required, true) && ok;
    }
    // Unlike the objects above, this one depends on the attribute alone: it is published without a
    // look at the required ids, and its id is also registered as persistent.
    if (Containers::IsAttributeTrue(attributes, "persistent"))
    {
        const std::string full = id + ".persistent_data";
        auto* wrapper = new CSubSkinPersistentWrapper(widget);
        ok = models.ReadObjectInfoAttributes(wrapper->GetInfoObject(), attributes, "") && ok;
        ok = model.AddProperty(full.c_str(), wrapper, nullptr, true) && ok;
        model.AddDisconnectable(wrapper, false);
        models.AddPersistentObjectId(full.c_str());
    }
    return ok;
}

} // namespace

// The collecting counterpart of BeginSubSkin: a temporary widget pre-parses the declared source,
// and only the ids it requires outlive the call. A source that fails to pre-parse adds no ids and
// still returns true, so it does not stop the enclosing skin.
bool CollectSubSkinIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // Done before the early return, so that an element without a source still contributes its drag
    // and drop ids.
    CollectDragDropIds(attributes, state);
    const auto [text, kind] = DeclaredSource(attributes);
    if (text.empty())
        return true;
    // The sub-skin's model pass, so that the objects it refers to are built here. Its messages are
    // its own: its load reports them.
    CoreUtilities::CMemMessageLog log;
    const std::unique_ptr<CSkinParser::CPublicState> publicState(
        state.mParser.CreatePublicState(SubSkinParserFlags(attributes)));
    Widget widget(state.mSkinUI, state.Snapshot(), *publicState);
    widget.SetShowLoadingReport(false);
    widget.SetRootPath(attributes.GetValue("root_path"));
    if (widget.PreParse(text.c_str(), kind, &log))
    {
        const char* name = state.mSkinUI.GetSkinModel().GetName();
        CIdCollector collector(state.mModelFactory.GetRequiredObjectIds());
        widget.GetSkinData().GetModel().GetRequiredObjectIds().EnumerateObjectIds(
            collector, *name != '\0' ? name : nullptr, nullptr);
    }
    return true;
}

// Creates the widget and publishes its objects, but leaves the loading to a command run after
// opening. If BeginWidget fails nothing is created; if publishing fails the widget is still added
// and only the result is false.
bool BeginSubSkin(const SkinAttributes& attributes, CSkinBuildState& state)
{
    if (!BeginWidget(attributes, state))
        return false;
    // When this skin has a parent skin, the parent takes the widget and its disconnect command
    // instead.
    ISkinUI& enclosing = state.mParentSkinUI != nullptr ? *state.mParentSkinUI : state.mSkinUI;
    auto* widget = [&] {
        // The public state is freed as the lambda returns, so the widget's constructor must be
        // finished with it by then.
        const std::unique_ptr<CSkinParser::CPublicState> publicState(
            state.mParser.CreatePublicState(SubSkinParserFlags(attributes)));
        return new Widget(enclosing, state.Snapshot(), *publicState);
    }();
    widget->SetRootPath(attributes.GetValue("root_path"));
    const auto [text, kind] = DeclaredSource(attributes);
    if (!text.empty())
    {
        // Source and load flag are set before Load is queued, so both are in place when it runs.
        // Load is queued even with "load_enabled" false. Without a declared source nothing is
        // queued, but a source can still be set through the published objects.
        widget->SetDeclaredSource(text.c_str(), kind);
        widget->SetLoadEnabled(!Containers::IsAttributeFalse(attributes, "load_enabled"));
        state.mPostOpenCommands.push_back(std::make_unique<Core::TReturnCommand<Widget, bool>>(widget, &Widget::Load));
    }
    // Disconnected before the enclosing skin releases the cells it is built into.
    enclosing.AddDisconnectCommand(new Core::TCommand<Widget>(widget, &Widget::Disconnect));

    bool ok = true;
    // The published names are built from the id, "panel" giving "panel.src", so an element without
    // one publishes nothing, not even its persistent data.
    const char* id = attributes.GetValue("id");
    if (id != nullptr && *id != '\0')
        ok = PublishSubSkinObjects(*widget, attributes, state, id);
    enclosing.AddLightWidget(widget);
    return ok;
}

} // namespace Velmor::AppEngine::Detail
