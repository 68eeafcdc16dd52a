// Script-drawn elements: CANVAS is a light widget whose content a render script draws through
// "Vm::Graphics", GL_OBJECT_3D an object of a 3-D scene that a render script draws through
// "OpenGL". The scripts are compiled by the skin model's script engine with the skin's other
// scripts and run at every draw.

#include "Velmor/AppEngine/Scripts/IAppScriptEngine.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Drawing/CurrentDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <memory>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

/** What the skin model and a script-drawn object share, so that either may go first: the render
    script until the model disconnects, and the object's redraw request until the object goes. The
    model keeps one share and disconnects it before it lets the script go. */
class CScriptLink final : public virtual Core::IDisconnect
{
public:
    explicit CScriptLink(Core::ICommand* script) : mScript(script) {}
    void Disconnect() override { mScript = nullptr; }

    /** Runs the script, when there still is one. */
    Core::ICommand& GetRunCommand() { return mRun; }
    /** What "<id>.Invalidate" runs: the object's redraw request, while the object lives. */
    Core::ICommand& GetInvalidateCommand() { return mInvalidate; }
    void SetInvalidateTarget(Core::ICommand* target) { mTarget = target; }
    bool HasScript() const { return mScript != nullptr; }

private:
    void Run()
    {
        if (mScript != nullptr)
            mScript->Execute();
    }
    void Invalidate()
    {
        if (mTarget != nullptr)
            mTarget->Execute();
    }

    Core::ICommand* mScript;
    Core::ICommand* mTarget = nullptr;
    Core::TCommand<CScriptLink> mRun{this, &CScriptLink::Run};
    Core::TCommand<CScriptLink> mInvalidate{this, &CScriptLink::Invalidate};
};
using TScriptLink = std::shared_ptr<CScriptLink>;

/** Draws by running its render script with the surface current and scaled to skin units. */
class CScriptCanvasGraphics final : public Graphics::C2DGraphicsBase, public virtual Core::IDisconnect
{
public:
    CScriptCanvasGraphics(TScriptLink link, bool mouseSensitive, bool scriptHandlesOpacity, double scale)
        : mScriptHandlesOpacity(scriptHandlesOpacity), mScale(scale), mLink(std::move(link)), mMouseSensitive(mouseSensitive)
    {
        mLink->SetInvalidateTarget(&mInvalidate);
    }
    ~CScriptCanvasGraphics() override { mLink->SetInvalidateTarget(nullptr); }

    void Draw(Graphics::IDrawSurface& surface) override
    {
        if (!mLink->HasScript())
            return;
        surface.SaveState();
        // The toolkit's clip leaves its rectangle as the current path: a script's first shape
        // would otherwise take the whole canvas along.
        surface.GetPath().Clear();
        surface.GetTransform().Scale(mScale, mScale);
        Graphics::IDrawSurface* previous = Graphics::SetCurrentDrawSurface(&surface);
        mLink->GetRunCommand().Execute();
        Graphics::SetCurrentDrawSurface(previous);
        surface.RestoreState();
    }
    bool HitTest(const Core::C2DPoint&) override { return mMouseSensitive; }
    bool SetOpacity(double) override { return mScriptHandlesOpacity; }
    bool IsTransparent() override { return true; }
    /** Forgets the script: the canvas draws nothing more. */
    void Disconnect() override { mLink->Disconnect(); }

private:
    void Invalidate() { RedrawAll(); }

    bool mScriptHandlesOpacity;
    double mScale;
    TScriptLink mLink;
    bool mMouseSensitive;
    Core::TCommand<CScriptCanvasGraphics> mInvalidate{this, &CScriptCanvasGraphics::Invalidate};
};

/** The 3-D script object over the shared link; its changed event is the redraw request. */
class CLinked3DScriptObject final : public C3DGLScriptObject
{
public:
    explicit CLinked3DScriptObject(TScriptLink link) : mLink(std::move(link))
    {
        SetRenderCommand(&mLink->GetRunCommand());
        mLink->SetInvalidateTarget(&mRefresh);
    }
    ~CLinked3DScriptObject() override { mLink->SetInvalidateTarget(nullptr); }
    void Disconnect() override
    {
        mLink->Disconnect();
        C3DGLScriptObject::Disconnect();
    }

private:
    TScriptLink mLink;
    Core::TCommand<C3DObjectBase> mRefresh{this, &C3DObjectBase::Refresh};
};

/** Steps 1 to 4 of both elements: the ids the script uses, the library, the command (kept by the
    model; compiled at the engine's next build, a no-op until then), and the link the model
    disconnects. */
TScriptLink CreateRenderScript(const SkinAttributes& attributes, CSkinBuildState& state, IAppScriptEngine& engine,
                               const char* library)
{
    ISkinModel& model = state.mModelFactory.GetModel();
    state.mModelFactory.AddObjectIdList(attributes.GetValue("requires"), &model.GetScriptObjectIds());
    engine.RegisterLibrary(library);
    Core::ICommand* command = engine.CreateScriptCommand(attributes.GetValue("render_script"), attributes.GetValue("id"),
                                                         state.mParser.GetCurrentFile(),
                                                         state.mParser.GetCurrentLineNumber() - 1);
    if (command != nullptr)
        model.AdoptObject(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    auto link = std::make_shared<CScriptLink>(command);
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<TScriptLink>(new TScriptLink(link)));
    model.AddDisconnectable(link.get(), false);
    return link;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}

/** "<id>.Invalidate" over the command, when the skin refers to it. */
bool AddInvalidateAction(const SkinAttributes& attributes, CSkinBuildState& state, Core::ICommand& command)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
        return true;
    const std::string actionId = std::string(id) + ".Invalidate";
    ISkinModelExposure& required = state.mModelFactory.GetRequiredObjectIds();
    if (!required.IsObjectIdIncluded(actionId.c_str()))
        return true;
    return state.mModelFactory.GetModel().AddDisconnectableAction(actionId.c_str(), new DataModel::Objects::CAction(&command, false),
                                                                  &required, true);
}

} // namespace

bool CollectRenderScriptIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    state.mModelFactory.AddObjectIdList(attributes.GetValue("requires"), nullptr);
    return true;
}

bool CollectCanvasIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    CollectDragDropIds(attributes, state);
    return CollectRenderScriptIds(attributes, state);
}

bool BeginCanvas(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const bool styled = state.BeginElementStyle(attributes, false);
    // The end pops a frame and a level whatever happens here.
    auto nothingBuilt = [&](bool answer) {
        state.AddLayoutCell(nullptr, attributes);
        state.PushWidgetFrame(state.CurrentWidgetEntry(), {});
        return answer;
    };
    IAppScriptEngine* engine = state.mModelFactory.GetScriptEngine();
    if (engine == nullptr)
    {
        state.Log(0, "No script engine available, cannot use script canvas.");
        return nothingBuilt(true);
    }
    if (IsEmpty(attributes.GetValue("render_script")))
    {
        state.Log(0, "render_script attribute is empty");
        return nothingBuilt(false);
    }
    const TScriptLink link = CreateRenderScript(attributes, state, *engine, "Vm::Graphics");
    const bool mouseSensitive = Containers::IsAttributeTrue(attributes, "mouse_sensitive");
    auto* canvas = new CScriptCanvasGraphics(link, mouseSensitive, Containers::IsAttributeTrue(attributes, "script_handles_opacity"),
                                             state.mElementScale * state.GetEnclosingScale());
    auto* widget = new GUI::LightWidgets::CGraphicsLightWidget(canvas, true);

    const int width = state.ClampLength(Containers::GetIntAttribute(attributes, "width", -1), -1, "width");
    const int height = state.ClampLength(Containers::GetIntAttribute(attributes, "height", -1), -1, "height");
    SPlacement placement;
    placement.size = Core::C2DSize(width < 0 ? 0 : width, height < 0 ? 0 : height);
    placement.fitWidth = width == -1;
    placement.fitHeight = height == -1;
    placement.applySize = true;
    placement.mouseSensitiveByDefault = false;
    const bool placed = state.PlaceLightWidget(*widget, attributes, placement, true);
    if (width != -1 && height != -1)
    {
        const double scale = state.mElementScale * state.GetEnclosingScale();
        canvas->SetSize(Core::C2DSize(RoundSkinPixels(width * scale), RoundSkinPixels(height * scale)));
    }
    AddInvalidateAction(attributes, state, link->GetInvalidateCommand());
    return styled && placed;
}

bool BeginGLObject3D(const SkinAttributes& attributes, CSkinBuildState& state)
{
    GUI::OpenGL::I3DObject* container = !state.mContainers3D.empty() ? state.mContainers3D.back() : state.mRoot.container3D;
    // The end pops one entry whatever happens here: a failed element pushes none of its own.
    auto nothingBuilt = [&](bool answer) {
        state.mContainers3D.push_back(nullptr);
        state.mLastClosed3DSibling = nullptr;
        return answer;
    };
    if (container == nullptr)
    {
        state.Log(0, "Cannot create 3D Object outside of a 3D Viewer");
        return nothingBuilt(false);
    }
    IAppScriptEngine* engine = state.mModelFactory.GetScriptEngineIfCreated();
    if (engine == nullptr)
    {
        state.Log(0, "no script engine available, cannot use script.");
        return nothingBuilt(true);
    }
    if (IsEmpty(attributes.GetValue("render_script")))
    {
        state.Log(0, "render_script attribute is empty");
        return nothingBuilt(false);
    }
    const TScriptLink link = CreateRenderScript(attributes, state, *engine, "OpenGL");
    auto* object = new CLinked3DScriptObject(link);
    container->AddChild(object, state.mLastClosed3DSibling);
    state.mContainers3D.push_back(object);
    state.mLastClosed3DSibling = nullptr;
    const bool read = Read3DObjectAttributes(*object, attributes, state);
    // Disconnecting the model (through the link) stops the object running its script.
    AddInvalidateAction(attributes, state, link->GetInvalidateCommand());
    return read;
}

bool End3DObject(CSkinBuildState& state)
{
    if (state.mContainers3D.empty())
        return true;
    state.mLastClosed3DSibling = state.mContainers3D.back();
    state.mContainers3D.pop_back();
    return true;
}

} // namespace Velmor::AppEngine::Detail
