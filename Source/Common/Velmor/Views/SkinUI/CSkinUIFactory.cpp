/*
 * Runs one SKIN document through the parser twice and turns its root element into widget frames,
 * element levels and model objects. Load calls PreParse unless an earlier pre-parse succeeded,
 * swaps in the build handlers and parses again; the parser then reaches BeginSkin and EndSkin
 * through small command objects. BeginSkin opens the root style, sets the skin widget's properties
 * and places its widgets, leaving two flags that tell EndSkin how much to pop. The callbacks share
 * the build state inside mHandler, so a factory handles one parse at a time. After PreParseFile or
 * PreParseString, the load that follows must be given the same document.
 */
#include "Velmor/Views/SkinUI/CSkinUIFactory.h"

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Views/CustomWidgets/ICustomWidgetFactory.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Views/SkinUI/ISkinWidget.h"
#include "Velmor/AppEngine/Connect/TConnectCommand.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/ValueText/CParamValueToText.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/Graphics/Images/ImageFiles.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Layout/ILayoutCell.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace Velmor::AppEngine
{

namespace
{

using Attributes = Containers::IConstNamedAttributes;

// Lets the parser call a factory method as a begin command. It keeps only a reference, so the
// factory must be alive whenever the parser runs the command.
class CSkinBegin final : public CSkinParser::BeginCommand
{
public:
    using Method = bool (CSkinUIFactory::*)(const Attributes&);
    CSkinBegin(CSkinUIFactory& factory, Method method) : mFactory(factory), mMethod(method) {}
    bool Execute(const Attributes& attributes) override { return (mFactory.*mMethod)(attributes); }

private:
    CSkinUIFactory& mFactory;
    Method mMethod;
};

class CSkinEnd final : public CSkinParser::EndCommand
{
public:
    using Method = bool (CSkinUIFactory::*)();
    CSkinEnd(CSkinUIFactory& factory, Method method) : mFactory(factory), mMethod(method) {}
    bool Execute() override { return (mFactory.*mMethod)(); }

private:
    CSkinUIFactory& mFactory;
    Method mMethod;
};

/** Drops the model's right-click action when the model is disconnected. */
class CDropRightClickAction final : public Core::ICommand
{
public:
    explicit CDropRightClickAction(ISkinWidget& widget) : mWidget(widget) {}
    void Execute() override { mWidget.ConnectRightClickAction(nullptr); }

private:
    ISkinWidget& mWidget;
};

} // namespace

CSkinUIFactory::CSkinUIFactory(Core::IMessageLog* log, CSkinParser& parser, ISkinWidget& skinWidget,
                               ISkinUI* parentSkinUI)
    : mLog(log), mParser(parser), mSkinWidget(skinWidget), mHandler(log, parser, skinWidget.GetSkinUI(), parentSkinUI)
{
    // The build handlers are in place from construction on; PreParse and Load each clear the
    // parser's handlers and register their own set again.
    Reset();
    RegisterRoot(false);
    mHandler.RegisterElements();
}

CSkinUIFactory::~CSkinUIFactory()
{
    Reset();
}

void CSkinUIFactory::Log(int kind, const char* text) const
{
    if (mLog != nullptr)
        mLog->Log(kind, text, 0);
}

// Runs at construction, after a failed load and at destruction, so it has to cope with an
// untouched handler as well as with one stopped halfway through a document.
void CSkinUIFactory::Reset()
{
    mHandler.ApplyHandlerState(CSkinUIElementsHandler::RootDefaults());
    mHandler.Reset();
}

void CSkinUIFactory::RegisterRoot(bool preParse)
{
    // The pre-parse pass gets no end handler: PreBeginSkin opens no frame or level, so there is
    // nothing for EndSkin to close.
    if (preParse)
    {
        mParser.RegisterElementBeginHandler("SKIN", new CSkinBegin(*this, &CSkinUIFactory::PreBeginSkin));
        return;
    }
    mParser.RegisterElementBeginHandler("SKIN", new CSkinBegin(*this, &CSkinUIFactory::BeginSkin));
    mParser.RegisterElementEndHandler("SKIN", new CSkinEnd(*this, &CSkinUIFactory::EndSkin));
}

bool CSkinUIFactory::AddCustomWidgetFactory(const char* elementName, const ICustomWidgetFactory* factory, bool owned)
{
    // An element needs a name, and its widgets a maker.
    if (elementName == nullptr || *elementName == '\0' || factory == nullptr)
    {
        // Ownership passes with the call even when it is refused: after a false answer the caller
        // must not use or delete a factory it handed over as owned.
        if (owned)
            delete factory;
        return false;
    }
    mHandler.AddCustomWidgetParser(elementName, factory, owned);
    return true;
}

bool CSkinUIFactory::LoadFromFile(const char* path, CModelState* state)
{
    return Load(path, true, state);
}

bool CSkinUIFactory::LoadFromString(const char* text, CModelState* state)
{
    return Load(text, false, state);
}

bool CSkinUIFactory::PreParseFile(const char* path)
{
    return PreParse(path, true);
}

bool CSkinUIFactory::PreParseString(const char* text)
{
    return PreParse(text, false);
}

bool CSkinUIFactory::Parse(const char* source, bool fromFile)
{
    // A null path or text fails here, in the pre-parse pass, and so takes the normal failure path
    // of Load.
    if (source == nullptr)
        return false;
    return fromFile ? mParser.ParseFile(source) : mParser.ParseString(source);
}

bool CSkinUIFactory::PreParse(const char* source, bool fromFile)
{
    // The order matters: old handlers go first, then the root and element handlers of this pass
    // are registered, and the defines reach the parser before it reads the document.
    mParser.ResetElementHandlers();
    mParser.SetRootElementName("SKIN");
    Log(2, fromFile ? "Pre-Parsing the model..." : "Pre-Parsing the skin...");
    RegisterRoot(true);
    mHandler.RegisterPreParseElements();
    mHandler.GetModelFactory().CopyDefinesToParser();
    mPreParsed = Parse(source, fromFile);
    return mPreParsed;
}

bool CSkinUIFactory::Load(const char* source, bool fromFile, CModelState* state)
{
    // Twelve pictures of 8000 x 8000 pixels fit in a few hundred kilobytes of files: past the
    // budget the skin's pictures are refused before they are decoded.
    const Graphics::CPictureDecodeBudget pictures(Graphics::CPictureDecodeBudget::kSkinBudget);
    // A successful PreParseFile or PreParseString saves the first pass here. If the pre-parse
    // fails, the build pass is skipped and control drops to the failure branch below.
    bool ok = mPreParsed || PreParse(source, fromFile);
    if (ok)
    {
        Log(2, fromFile ? "Parsing the skin..." : "Parsing the string...");
        // The pre-parse handlers must go before the build handlers are registered, or SKIN would
        // still lead to PreBeginSkin.
        mParser.ResetElementHandlers();
        mParser.SetRootElementName("SKIN");
        RegisterRoot(false);
        mHandler.RegisterElements();
        CSkinModelFactory& models = mHandler.GetModelFactory();
        models.CopyDefinesToParser();
        models.SetStateToRestore(state);
        ok = Parse(source, fromFile);
        // The state belongs to the caller and is lent for this parse only; clearing the pointer on
        // success and failure alike keeps it from being used by a later load.
        models.SetStateToRestore(nullptr);
    }
    // The mark serves one load. Left set, it would make the next load skip collecting the ids of
    // its own document.
    mPreParsed = false;
    if (ok)
        return true;
    Log(0, "Fatal error: skin loading failed");
    // What the failed load built points into itself: none of it may outlive the load, and the
    // entries left on the stacks by a parse that stopped inside an element go with it.
    Reset();
    mSkinWidget.GetSkinUI().Unload();
    return false;
}

bool CSkinUIFactory::PreBeginSkin(const Attributes& attributes)
{
    Detail::CSkinBuildState& state = mHandler.GetBuildState();
    Core::CCharString text;
    // Skins can be nested, so the scale the document sees is the product of both: an element scale
    // of 2 inside an enclosing scale of 1.5 gives 3. It is set at the root's begin tag, before the
    // elements inside are read.
    Core::DoubleToString(state.mElementScale * state.GetEnclosingScale(), text, true, false);
    mParser.SetVariable("PIXEL_SCALE_FACTOR", text.GetString());
    // The right-click action is looked up at the link stage: an action the skin declares itself
    // is created only when required.
    CSkinModelFactory& models = mHandler.GetModelFactory();
    if (const char* id = attributes.GetValue("right_click_action"); id != nullptr && *id != '\0')
        models.RequireObjectFromAttribute(attributes, "right_click_action");
    // The answer depends on the model name alone; the result of requiring the right-click action
    // is not taken into account.
    return models.CollectRootModelName(attributes);
}

// Tells three cases apart: a missing attribute clears the action, an empty one installs an action
// that does nothing, and an id is connected later by a link command.
bool CSkinUIFactory::ReadRightClickAction(const Attributes& attributes)
{
    const char* id = attributes.GetValue("right_click_action");
    if (id == nullptr)
    {
        mSkinWidget.SetRightClickAction(nullptr, false);
        return true;
    }
    if (*id == '\0')
        // An action that does nothing: the default right-click behaviour is off.
        mSkinWidget.SetRightClickAction(new DataModel::Objects::CAction(), true);
    else
    {
        // The id cannot be resolved yet, because the root's begin tag comes before the elements
        // that may declare the action. The command looks it up among the model's objects at the
        // link stage.
        CSkinModelFactory& models = mHandler.GetModelFactory();
        models.AddLinkCommand(new TConnectCommand<ISkinWidget, DataModel::Objects::IConstAction>(
            models.GetObjects(), mSkinWidget, &ISkinWidget::ConnectRightClickAction, id));
    }
    // Reached for an empty attribute and for an id, not for a missing one. Without it the widget
    // could keep pointing at an action of a model that has been disconnected.
    mSkinWidget.GetSkinUI().AddDisconnectCommand(new CDropRightClickAction(mSkinWidget));
    return true;
}

bool CSkinUIFactory::BeginSkin(const Attributes& attributes)
{
    Detail::CSkinBuildState& state = mHandler.GetBuildState();
    // Both flags describe this document only and are cleared before PlaceSkinWidgets may set them;
    // a value left from an earlier skin would make EndSkin pop too much.
    mNativeRootLevel = false;
    mExtraWidgetFrame = false;
    bool ok = mHandler.BeginRoot(attributes, false);
    // From here on each call stands to the left of "&& ok", so it runs even after an earlier
    // failure. The parser reads on after a false answer, and the stacks must still match what
    // EndSkin pops.
    ok = state.BeginElementStyle(attributes, state.mRootFontReset) && ok;

    mSkinWidget.SetShowInfo(Containers::IsAttributeTrue(attributes, "show_info"));
    mSkinWidget.SetShowWarnings(!Containers::IsAttributeFalse(attributes, "show_warnings"));
    mSkinWidget.SetName(attributes.GetValue("name"));
    mSkinWidget.SetAuthor(attributes.GetValue("author"));
    mSkinWidget.SetComment(attributes.GetValue("comment"));
    mSkinWidget.SetEngineVersion("2.6");
    mSkinWidget.SetLanguageVersion(attributes.GetValue("language_version"));
    // A missing attribute leaves the widget's priority alone. The comparison is exact: "normal"
    // gives 1, "high" gives 2, and other text, "High" included, gives 0.
    if (const char* priority = attributes.GetValue("refresh_priority"); priority != nullptr)
        mSkinWidget.SetRefreshPriority(std::strcmp(priority, "normal") == 0 ? 1
                                       : std::strcmp(priority, "high") == 0 ? 2
                                                                            : 0);
    const char* rightClick = attributes.GetValue("right_click_action");
    // Worked out before ReadRightClickAction changes the widget's action. An empty attribute does
    // not count as a reason to be mouse sensitive; an action already set, a default one or a
    // non-empty id does.
    const bool mouseSensitiveByDefault =
        mSkinWidget.GetRightClickAction() != nullptr || mSkinWidget.HasDefaultRightClickAction() ||
        (rightClick != nullptr && *rightClick != '\0');
    ok = ReadRightClickAction(attributes) && ok;

    // A top-level skin, or one that asks, is painted in its colour (black by default); a nested one
    // shows what lies behind it. Background pictures come with the image readers.
    if (attributes.GetValue("background_color") != nullptr || state.mRoot.rootCell == nullptr)
    {
        const Containers::CAttributeColor color = Containers::GetColorAttribute(attributes, "background_color", {});
        mSkinWidget.SetBackground(new Graphics::CColorDrawer(color.red, color.green, color.blue, true));
    }
    else
        mSkinWidget.SetBackground(new Graphics::C2DEmptyGraphics(true, true));

    // A nested skin is built into a cell of the enclosing one, whose layout is switched off while
    // elements are added. A top-level skin has no such cell yet and gets the same treatment below,
    // once its widgets are placed.
    if (state.mRoot.rootCell != nullptr)
        state.mRoot.rootCell->SetLayoutEnabled(false, false);
    CSkinUIElementsHandler::CHandlerState fresh = CSkinUIElementsHandler::RootDefaults();
    fresh.lightWidgetsAllowed = !Containers::IsAttributeFalse(attributes, "light_mode");
    ok = PlaceSkinWidgets(attributes, mouseSensitiveByDefault) && ok;

    if (!state.mCells.empty() && state.mRoot.rootCell == nullptr)
    {
        // With a native level of its own the root is the native widget's cell, below the skin's.
        const std::size_t below = mNativeRootLevel && state.mCells.size() > 1 ? 2 : 1;
        Layout::ILayoutCell* root = state.mCells[state.mCells.size() - below];
        if (root != nullptr)
        {
            root->SetLayoutEnabled(false, false);
            // Only the root context changes: the second stack already stands for this level, and
            // an entry pushed here would sit above the frames that EndSkin pops.
            fresh.rootCell = root;
            state.mRoot = fresh;
        }
    }

    const std::optional<double> opacity = Detail::ReadOpacityAttribute(attributes, "window.opacity");
    if (opacity)
        mSkinWidget.SetOpacity(*opacity);
    // A collection item's skin publishes none: the enclosing skin has them.
    if (state.mParentSkinUI == nullptr)
        ok = PublishWindowObjects(attributes, opacity.value_or(1.0)) && ok;
    return ok;
}

// Creates the window parameters, each wrapping getters and setters of the skin widget, so a change
// to the model's parameter acts on the widget itself. The opacity passed in becomes the default
// value, 1.0 when the skin gives none.
bool CSkinUIFactory::PublishWindowObjects(const Attributes& attributes, double opacity)
{
    using DataModel::Objects::CParamInfo;
    using DataModel::Objects::EParamType;
    using DataModel::Objects::IConstParamInfo;
    CSkinModelFactory& models = mHandler.GetModelFactory();
    ISkinModelExposure& required = models.GetRequiredObjectIds();
    ISkinModel& model = models.GetModel();
    bool ok = true;
    // An object already registered under this id is kept; a second one is not added over it.
    if (required.IsObjectIdIncluded("window.opacity") && model.GetObjects().GetObject("window.opacity") == nullptr)
    {
        using COpacity = DataModel::TCaptureValueWrapper<ISkinWidget, IConstParamInfo, CParamInfo, double, double>;
        auto* wrapper = new COpacity(&mSkinWidget, &ISkinWidget::GetOpacity, &ISkinWidget::SetOpacity);
        CParamInfo& info = wrapper->GetInfoForChange();
        info.SetName("Window Opacity");
        // The name set above is in place before the attributes are read, while type, range, text
        // and default are set afterwards and so hold whatever the attributes say.
        const bool read = models.ReadSubObjectInfoAttributes(info, attributes, "window.opacity");
        info.SetType(EParamType::Real);
        info.SetMinValue(0);
        info.SetMaxValue(1);
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.2f", false, "{value}"), true);
        info.SetDefaultValue(opacity);
        ok = model.AddParam("window.opacity", wrapper, &required, true) && read && ok;
    }
    // Read-only for the skin, hence the const wrapper: it has a getter and a change event but no
    // setter. The range 0 to 1 matches the two texts, "Not loaded" for 0 and "Loaded" for 1.
    if (required.IsObjectIdIncluded("window.loaded"))
    {
        using CLoaded = DataModel::TConstCaptureValueWrapper<ISkinWidget, IConstParamInfo, CParamInfo, bool>;
        auto* wrapper = new CLoaded(&mSkinWidget, &ISkinWidget::IsLoaded, &mSkinWidget.GetLoadedChangedEvent());
        CParamInfo& info = wrapper->GetInfoForChange();
        info.SetName("Window Loaded");
        info.SetType(EParamType::Boolean);
        info.SetMinValue(0);
        info.SetMaxValue(1);
        info.SetValueToText(new DataModel::Objects::CEnumToText("Not loaded;Loaded", 0), true);
        info.SetDefaultValue(0);
        ok = model.AddConstParam("window.loaded", wrapper, &required, true) && ok;
    }
    return ok;
}

// Chooses by which widgets the skin widget offers: both, a light one alone, none, or a native one
// alone. The last case splits again on "light_mode" and "system_widget".
bool CSkinUIFactory::PlaceSkinWidgets(const Attributes& attributes, bool mouseSensitiveByDefault)
{
    Detail::CSkinBuildState& state = mHandler.GetBuildState();
    GUI::CWidget* native = mSkinWidget.GetWidget();
    GUI::CLightWidget* light = mSkinWidget.GetLightWidget();

    Detail::SPlacement placement;
    placement.mouseSensitiveByDefault = mouseSensitiveByDefault;
    // -1 is both the default and the lower bound, and means fit to content. With width="300" and
    // no height, provided the clamp leaves 300 as it is, the size is (300, -1), fitWidth is false
    // and fitHeight true.
    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    placement.size = Core::C2DSize(width, height);
    placement.fitWidth = width == -1;
    placement.fitHeight = height == -1;

    const bool lightMode = !Containers::IsAttributeFalse(attributes, "light_mode");
    const bool systemWidget = Containers::IsAttributeTrue(attributes, "system_widget");
    if (light != nullptr && native != nullptr)
    {
        // A top-level skin: the host's native widget hosts the skin's root light widget.
        mExtraWidgetFrame = true;
        // The extra frame keeps the window of the current entry but makes the host's native widget
        // the parent, so the light widget placed next ends up inside it. This case opens no extra
        // element level, so mNativeRootLevel stays false.
        const Detail::SWidgetEntry& current = state.CurrentWidgetEntry();
        GUI::IWindow* insertionWindow = !state.mSeconds.empty() ? state.mSeconds.back().window : nullptr;
        state.PushWidgetFrame({current.window, native, nullptr, false}, {insertionWindow, nullptr, nullptr, false});
        return state.PlaceLightWidget(*light, attributes, placement, false);
    }
    if (light != nullptr)
        return state.PlaceLightWidget(*light, attributes, placement, false);
    if (native == nullptr)
        return true;
    // Either attribute is enough to put the SKIN attributes straight on the native widget:
    // light_mode="false" or system_widget="true".
    if (!lightMode || systemWidget)
        return state.PlaceNativeWidget(*native, attributes, placement);
    // The native widget gets a level of its own; a transparent light widget that the skin's data
    // owns carries the SKIN attributes.
    mNativeRootLevel = true;
    mExtraWidgetFrame = true;
    // The native widget is placed with empty attributes and without applying a size, so the width,
    // height and other SKIN attributes take effect once, on the carrier.
    Detail::SPlacement fitted;
    fitted.size = Core::C2DSize(0, 0);
    fitted.applySize = false;
    bool ok = state.PlaceNativeWidget(*native, state.mEmptyAttributes, fitted);
    auto* carrier = new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::C2DEmptyGraphics(true, false), true);
    placement.mouseSensitiveByDefault = false;
    ok = state.PlaceLightWidget(*carrier, attributes, placement, true) && ok;
    return ok;
}

bool CSkinUIFactory::EndSkin()
{
    Detail::CSkinBuildState& state = mHandler.GetBuildState();
    // Must mirror PlaceSkinWidgets. A single light or native widget takes one frame and one level;
    // a light widget inside the host's native one takes two frames and one level; a native widget
    // with a carrier takes two of both. A new placement case needs its pops here.
    state.PopWidgetFrame();
    if (mExtraWidgetFrame)
        state.PopWidgetFrame();
    if (mNativeRootLevel)
        state.PopElementLevel();
    state.PopElementLevel();
    return mHandler.EndRoot();
}

} // namespace Velmor::AppEngine
