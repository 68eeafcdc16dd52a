// 3-D elements: VIEW_3D places an OpenGL viewer whose scene is a tree of 3-D objects; the 3-D
// curves, colour surface and grid inside it (and in each other) add objects to that tree. Every
// object is a container for the 3-D elements nested in it.

#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/Views/SkinUI/Detail/SkinParamResponse.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Views/SkinUI/Detail/SkinTextAttributes.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Views/GUIWidgets/Graphs/C3DPlotObjects.h"
#include "Velmor/Views/GUIWidgets/Graphs/Plot3DValueWrappers.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Views/OpenGL/C3DObjectBase.h"
#include "Velmor/Views/OpenGL/CGUI3DObjectViewer.h"
#include "Velmor/Views/OpenGL/ViewerValueWrappers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

// Each name serves twice: as the attribute holding the default value and as the suffix of the
// published object id. CollectView3DIds and BeginView3D loop over this same table, so the ids
// required in advance match those published later.
const char* const kTransformNames[] = {"transform.rx", "transform.ry", "transform.rz",
                                       "transform.tx", "transform.ty", "transform.tz"};

// A missing "id" becomes an empty string, which RequiredSubObjectId takes as nothing to publish,
// so callers need no null check.
std::string ElementIdOf(const SkinAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    return id != nullptr ? id : "";
}

/** "<id>.<name>" when the element has an id and the skin refers to it; "" otherwise. */
std::string RequiredSubObjectId(CSkinBuildState& state, const std::string& id, const char* name)
{
    // Without this test an element with no id would look up ".opacity", a name every such element
    // would share.
    if (id.empty())
        return {};
    std::string full = id + "." + name;
    // With id "view" and name "x_ratio" the answer is "view.x_ratio" if that id has been required,
    // else empty. Callers use the empty string to skip creating the parameter.
    return state.mModelFactory.GetRequiredObjectIds().IsObjectIdIncluded(full.c_str()) ? full : std::string();
}

/** A number for the scene's matrices: NaN and infinities keep the default. */
float Finite3DAttribute(const SkinAttributes& attributes, const char* name, float defaultValue)
{
    const float value = Containers::GetFloatAttribute(attributes, name, defaultValue);
    // A NaN or infinite value in a matrix would spread through each product computed from it, so
    // the caller's default replaces it.
    return std::isfinite(value) ? value : defaultValue;
}

bool HasPersistentViewpoint(const SkinAttributes& attributes)
{
    return Containers::IsAttributeTrue(attributes, "persistent_viewpoint");
}

/** One of the viewer's viewpoint values as a model parameter, when required; the translations
    read their range attributes, the others their info only. */
bool PublishViewpointParam(CSkinBuildState& state, GUI::OpenGL::CGUI3DObjectViewer& viewer,
                           const SkinAttributes& attributes, const std::string& id, const char* name, bool* published)
{
    // Nothing to publish counts as success, and published is then left as the caller set it.
    const std::string full = RequiredSubObjectId(state, id, name);
    if (full.empty())
        return true;
    std::unique_ptr<DataModel::ICaptureParam> param = GUI::OpenGL::CreateViewpointParam(viewer, name, full.c_str());
    // The cast to a reference throws std::bad_cast should the parameter be of another type. The
    // info belongs to the parameter, so it is filled in before ownership is released to the model
    // below.
    auto& info = dynamic_cast<GUI::OpenGL::CViewpointParam&>(*param).GetInfoForChange();
    CSkinModelFactory& models = state.mModelFactory;
    // True for "transform.tx", "transform.ty" and "transform.tz"; false for the rotations and for
    // "x_ratio" and its like.
    const bool range = std::string(name).starts_with("transform.t");
    const bool read = range ? models.ReadParamInfoAttributes(info, attributes, name)
                            : models.ReadSubObjectInfoAttributes(info, attributes, name);
    // The parameter is added even when its info failed to read. That failure still reaches the
    // caller through the return value, while published reports the addition alone.
    const bool added = models.GetModel().AddParam(full.c_str(), param.release(), &models.GetRequiredObjectIds(), true);
    if (published != nullptr)
        *published = added;
    return added && read;
}

/** Steps shared by the 3-D objects: the container, the insertion before the last closed sibling,
    the push and the common attributes. Null (one empty entry pushed for the end to pop) when
    there is no viewer around; ok then carries the answer. */
template <class TObject>
TObject* Begin3DObject(const SkinAttributes& attributes, CSkinBuildState& state, bool& ok)
{
    // The innermost open 3-D element is the parent. The root context's container counts only while
    // the stack is empty, so a null entry on top is not bypassed.
    GUI::OpenGL::I3DObject* container =
        !state.mContainers3D.empty() ? state.mContainers3D.back() : state.mRoot.container3D;
    if (container == nullptr)
    {
        state.Log(0, "Cannot create 3D Object outside of a 3D Viewer");
        // The null entry keeps begin and end balanced. It also makes a 3-D element nested in this
        // one fail in the same way instead of attaching to something further out.
        state.mContainers3D.push_back(nullptr);
        state.mLastClosed3DSibling = nullptr;
        ok = false;
        return nullptr;
    }
    auto* object = new TObject();
    // The sibling must be used here, before it is cleared: it belongs to this container's level.
    container->AddChild(object, state.mLastClosed3DSibling);
    state.mContainers3D.push_back(object);
    // The new object has no closed children yet. Keeping the old sibling would make the first
    // nested element insert itself next to an object of another container.
    state.mLastClosed3DSibling = nullptr;
    // This assigns ok instead of combining it, so callers take the value from here and accumulate
    // their own results after it.
    ok = Read3DObjectAttributes(*object, attributes, state);
    return object;
}

} // namespace

// Applies the common values first, then publishes "opacity" and "visible" as parameters if the
// skin refers to them. Expects the object to be in its container already, as Begin3DObject
// arranges.
bool Read3DObjectAttributes(GUI::OpenGL::I3DObject& object, const SkinAttributes& attributes, CSkinBuildState& state)
{
    object.SetOpacity(Finite3DAttribute(attributes, "opacity", 1.0f));
    // Visible unless the attribute reads as false, so leaving it out does not hide the object.
    object.SetVisible(!Containers::IsAttributeFalse(attributes, "visible"));
    object.SetPosition(Finite3DAttribute(attributes, "x_position", 0.0f),
                       Finite3DAttribute(attributes, "y_position", 0.0f),
                       Finite3DAttribute(attributes, "z_position", 0.0f));
    const std::string id = ElementIdOf(attributes);
    bool ok = true;
    for (const char* name : {"opacity", "visible"})
    {
        const std::string full = RequiredSubObjectId(state, id, name);
        if (full.empty())
            continue;
        CSkinModelFactory& models = state.mModelFactory;
        // The addition stands before "&& ok" so that it runs even after an earlier failure; the
        // other way round, a failed "opacity" would also prevent "visible" from being published.
        ok = models.GetModel().AddParam(full.c_str(),
                                        GUI::OpenGL::Create3DObjectParam(object, name, full.c_str()).release(),
                                        &models.GetRequiredObjectIds(), true) &&
             ok;
    }
    return ok;
}

// Requires the viewpoint ids of a persistent view even if nothing else in the skin mentions them.
// RequiredSubObjectId would otherwise answer empty in BeginView3D, leaving nothing to publish or
// persist. This therefore has to run before that begin. For id "v" it adds six ids, from
// "v.transform.rx" to "v.transform.tz".
bool CollectView3DIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    const std::string id = ElementIdOf(attributes);
    if (!id.empty() && HasPersistentViewpoint(attributes))
        for (const char* name : kTransformNames)
            state.mModelFactory.GetRequiredObjectIds().AddObjectId((id + "." + name).c_str());
    CollectDragDropIds(attributes, state);
    return true;
}

// Requires the two curves that BeginXYCurves3D later connects, so their ids must be collected
// before the model is built.
bool CollectXYCurves3DIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    state.mModelFactory.RequireObjectFromAttribute(attributes, "x_curve_id");
    state.mModelFactory.RequireObjectFromAttribute(attributes, "y_curve_id");
    CollectDragDropIds(attributes, state);
    return true;
}

// Requires the surface that BeginColorSurface3D connects under the same attribute name.
bool CollectColorSurface3DIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    state.mModelFactory.RequireObjectFromAttribute(attributes, "surface_id");
    CollectDragDropIds(attributes, state);
    return true;
}

// Requires one parameter info per axis; BeginGrid3D connects them by the axis prefixes "x_", "y_"
// and "z_".
bool CollectGrid3DIds(const SkinAttributes& attributes, CSkinBuildState& state)
{
    for (const char* name : {"x_param_info_id", "y_param_info_id", "z_param_info_id"})
        state.mModelFactory.RequireObjectFromAttribute(attributes, name);
    CollectDragDropIds(attributes, state);
    return true;
}

bool BeginView3D(const SkinAttributes& attributes, CSkinBuildState& state)
{
    // Runs before the nesting test so that a refused viewer opens its style level too, and its end
    // finds one to close.
    bool ok = state.BeginElementStyle(attributes, false);
    // Testing that the stack is non-empty, not that its top is non-null, also refuses a viewer
    // inside a 3-D element that itself failed. The root context covers a build that starts inside
    // a viewer.
    if (!state.mContainers3D.empty() || state.mRoot.container3D != nullptr)
    {
        state.Log(0, "Cannot instantiate a 3D viewer within another");
        // What the end pops: a 3-D entry, a frame and a level, none of them holding anything.
        state.mContainers3D.push_back(nullptr);
        state.mLastClosed3DSibling = nullptr;
        state.AddLayoutCell(nullptr, attributes);
        // The frame repeats the current widget, so elements nested in the refused viewer still
        // have the same parent to go into.
        state.PushWidgetFrame(state.CurrentWidgetEntry(), {});
        return false;
    }
    auto* root = new GUI::OpenGL::C3DCompositeObject;
    // The scene root is the bottom entry of the stack: 3-D elements nested directly in the view
    // become its children.
    state.mContainers3D.push_back(root);
    state.mLastClosed3DSibling = nullptr;
    auto* viewer = new GUI::OpenGL::CGUI3DObjectViewer(root);

    viewer->SetXRatio(Finite3DAttribute(attributes, "x_ratio", 1.0f));
    viewer->SetYRatio(Finite3DAttribute(attributes, "y_ratio", 1.0f));
    viewer->SetZRatio(Finite3DAttribute(attributes, "z_ratio", 1.0f));
    // The skin's viewpoint is also the one the viewer's reset gesture goes back to.
    viewer->SetDefaultTx(Finite3DAttribute(attributes, "transform.tx", 0.0f));
    viewer->SetDefaultTy(Finite3DAttribute(attributes, "transform.ty", 0.0f));
    // The one default that is not zero: without the attribute the scene is moved by -2 along z.
    viewer->SetDefaultTz(Finite3DAttribute(attributes, "transform.tz", -2.0f));
    viewer->SetDefaultRx(Finite3DAttribute(attributes, "transform.rx", 0.0f));
    viewer->SetDefaultRy(Finite3DAttribute(attributes, "transform.ry", 0.0f));
    viewer->SetDefaultRz(Finite3DAttribute(attributes, "transform.rz", 0.0f));
    // Makes the defaults set above the current viewpoint, so it has to follow them.
    viewer->ResetViewpoint();

    // A side is bounded once scaled: the offscreen frame is allocated at that size.
    const int width = Containers::GetIntAttribute(attributes, "width", -1);
    const int height = Containers::GetIntAttribute(attributes, "height", -1);
    // The element's own scaling times that of the enclosing cell: 1.5 inside 2 gives 3.
    const double scale = state.mElementScale * state.GetEnclosingScale();
    auto pixels = [&](int side, const char* name) {
        // At scale 2 a width of 300 gives 600 pixels, and 10000 gives 20000, which is clamped to
        // 16384 with a warning. A negative side, including the -1 of a missing attribute, gives 0.
        return side < 0 ? 0 : state.ClampLength(RoundSkinPixels(side * scale), 0, name);
    };
    viewer->SetSize(Core::C2DSize(pixels(width, "width"), pixels(height, "height")));

    const std::string id = ElementIdOf(attributes);
    const bool persistent = HasPersistentViewpoint(attributes);
    // The ratios are published but not made persistent, hence no published flag is asked for.
    for (const char* name : {"x_ratio", "y_ratio", "z_ratio"})
        ok = PublishViewpointParam(state, *viewer, attributes, id, name, nullptr) && ok;
    // A view with an id edits its viewpoint objects: a turn of it is one edit gesture of the skin.
    if (!id.empty())
        state.mSkinUI.AddCapture(viewer->GetCapture());
    for (const char* name : kTransformNames)
    {
        // Declared inside the loop because a skipped name leaves it untouched; a value kept from
        // the previous name would mark an unpublished id as persistent.
        bool published = false;
        ok = PublishViewpointParam(state, *viewer, attributes, id, name, &published) && ok;
        if (published && persistent)
            state.mModelFactory.AddPersistentObjectId((id + "." + name).c_str());
    }
    for (const char* name : {"vendor", "renderer", "version"})
    {
        const std::string full = RequiredSubObjectId(state, id, name);
        if (full.empty())
            continue;
        CSkinModelFactory& models = state.mModelFactory;
        // These texts describe the driver, so they enter the model as constant strings and, unlike
        // the parameters above, read no info attributes.
        ok = models.GetModel().AddConstString(
                 full.c_str(), GUI::OpenGL::CreateDriverTextString(*viewer, name, full.c_str()).release(),
                 &models.GetRequiredObjectIds(), true) &&
             ok;
    }

    // Comes before the placement, which may queue the opening of the widget, so the off-screen
    // mode is settled by then. The drawable it can return for drags is not needed here.
    state.SetupNativeWidget(*viewer, attributes);
    SPlacement placement;
    const Core::C2DSize size = viewer->GetSize();
    // Goes back from the viewer's pixels to unscaled units, so the layout sees the effect of the
    // clamp: 16384 pixels at scale 2 become 8192, not the 10000 asked for. A scale of zero or less
    // yields an empty size instead of a division by zero.
    placement.size = scale > 0
                         ? Core::C2DSize(RoundSkinPixels(size.width / scale), RoundSkinPixels(size.height / scale))
                         : Core::C2DSize(0, 0);
    // Decided on the raw attribute, because the viewer's size is 0 both for a missing side and for
    // an explicit 0.
    placement.fitWidth = width == -1;
    placement.fitHeight = height == -1;
    placement.applySize = true;
    // The placement is called first, whatever ok holds, because it pushes the widget frame that
    // EndView3D pops.
    return state.PlaceNativeWidget(*viewer, attributes, placement, true) && ok;
}

bool EndView3D(CSkinBuildState& state)
{
    // Closes in the reverse order of the begin, the 3-D entry before the widget. The refused path
    // of BeginView3D pushed the same kinds of entries, so no separate case is needed.
    End3DObject(state);
    return EndWidget(state);
}

bool BeginXYCurves3D(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = true;
    auto* curves = Begin3DObject<DataModel::GUIWidgets::C3DXYZCurves>(attributes, state, ok);
    // No viewer around: the error is logged and the stack entry pushed already, so ok is false and
    // nothing is left to undo.
    if (curves == nullptr)
        return ok;
    // The prefix and the name together form "x_curve_id" and "y_curve_id", the attributes whose
    // objects CollectXYCurves3DIds required.
    ConnectCurveViewer(state, "curve_id", curves->GetXCurveViewer(), attributes, "x_");
    ConnectCurveViewer(state, "curve_id", curves->GetYCurveViewer(), attributes, "y_");
    ok = ReadCurveViewerAxesAttributes(state, curves->GetXCurveViewer(), attributes, "x_curve.") && ok;
    ok = ReadCurveViewerAxesAttributes(state, curves->GetYCurveViewer(), attributes, "y_curve.") && ok;
    // Without a "color" attribute the curves take the current text colour. It is packed as
    // 0xRRGGBB: 0x336699 splits into 0x33, 0x66 and 0x99, the casts dropping the higher bits.
    const std::uint32_t text = !state.mTextColors.empty() ? state.mTextColors.back() : state.mRoot.textColor;
    const Containers::CAttributeColor color = Containers::GetColorAttribute(
        attributes, "color", {std::uint8_t(text >> 16), std::uint8_t(text >> 8), std::uint8_t(text)});
    curves->SetColor(color.red, color.green, color.blue);
    // The curves are sampled at every frame: the count is bounded as the drawing bounds it.
    const int count = Containers::GetIntAttribute(attributes, "positions_count", 1024);
    // A negative count such as -5 becomes 0; one above the limit becomes the limit. The warning
    // below appears only if the value changed.
    const int bounded = std::clamp(count, 0, DataModel::GUIWidgets::kMax3DSamplesPerAxis);
    if (bounded != count)
        state.Log(1,
                  "positions_count " + std::to_string(count) + " out of range, clamped to " + std::to_string(bounded));
    curves->SetPositionsCount(bounded);

    const std::string full = RequiredSubObjectId(state, ElementIdOf(attributes), "positions_count");
    if (full.empty())
        return ok;
    CSkinModelFactory& models = state.mModelFactory;
    std::unique_ptr<DataModel::ICaptureParam> param =
        DataModel::GUIWidgets::CreateCurvesPositionsCountParam(*curves, full.c_str());
    // Taken and filled in before release() gives the parameter away, since the info is part of it.
    auto& info = dynamic_cast<DataModel::GUIWidgets::CPositionsCountParam&>(*param).GetInfoForChange();
    const bool read = models.ReadParamInfoAttributes(info, attributes, "positions_count");
    // AddParam comes first in the chain, so a failed read or an earlier error does not keep the
    // parameter out of the model.
    return models.GetModel().AddParam(full.c_str(), param.release(), &models.GetRequiredObjectIds(), true) && read &&
           ok;
}

bool BeginColorSurface3D(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = true;
    auto* surface = Begin3DObject<DataModel::GUIWidgets::C3DColorSurface>(attributes, state, ok);
    if (surface == nullptr)
        return ok;
    DataModel::Controls::CSurfaceViewer& viewer = surface->GetSurfaceViewer();
    ConnectSurfaceViewer(state, "surface_id", viewer, attributes, "");
    ok =
        ReadXYZConfigAttributes(state, viewer.GetXConfig(), viewer.GetYConfig(), viewer.GetZConfig(), attributes, "") &&
        ok;
    // Without colours in the skin the surface runs from black at the low end to white at the high
    // end.
    const Containers::CAttributeColor low = Containers::GetColorAttribute(attributes, "low_color", {0, 0, 0});
    const Containers::CAttributeColor high = Containers::GetColorAttribute(attributes, "high_color", {255, 255, 255});
    surface->SetLowColor(low.red, low.green, low.blue);
    surface->SetHighColor(high.red, high.green, high.blue);
    surface->SetDrawStyle(ReadDrawStyle(attributes, ""));

    const std::string full = RequiredSubObjectId(state, ElementIdOf(attributes), "draw_style");
    if (full.empty())
        return ok;
    CSkinModelFactory& models = state.mModelFactory;
    std::unique_ptr<DataModel::ICaptureParam> param =
        DataModel::GUIWidgets::CreateDrawStyleParam(*surface, full.c_str());
    auto& info = dynamic_cast<DataModel::GUIWidgets::CDrawStyleParam&>(*param).GetInfoForChange();
    // Reads the info attributes without range attributes, unlike "positions_count" of the curves,
    // which goes through ReadParamInfoAttributes.
    const bool read = models.ReadSubObjectInfoAttributes(info, attributes, "draw_style");
    return models.GetModel().AddParam(full.c_str(), param.release(), &models.GetRequiredObjectIds(), true) && read &&
           ok;
}

bool BeginGrid3D(const SkinAttributes& attributes, CSkinBuildState& state)
{
    bool ok = true;
    auto* grid = Begin3DObject<DataModel::GUIWidgets::C3DGrid>(attributes, state, ok);
    if (grid == nullptr)
        return ok;
    // Pointers to the grid's own configurations, so the loop below changes the grid itself and not
    // copies.
    const std::array<std::pair<const char*, DataModel::Controls::CParamViewerConfig*>, 3> axes = {{
        {"x_", &grid->GetXConfig()},
        {"y_", &grid->GetYConfig()},
        {"z_", &grid->GetZConfig()},
    }};
    for (const auto& [prefix, config] : axes)
    {
        // The reader is called before "&& ok", so an error on the x axis does not leave y and z
        // unread.
        ok = ReadParamViewerConfigAttributes(state, *config, attributes, prefix) && ok;
        ConnectParamInfo(state, *config, attributes, prefix);
    }
    return ok;
}

} // namespace Velmor::AppEngine::Detail
