#pragma once

#include "Velmor/Views/GUIActions/CObjectTransfer.h"
#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"
#include "Velmor/Core/CCapture.h"
#include "Velmor/Core/Commands/TIReturnCommand.h"
#include "Velmor/GUI/DragDrop.h"

#include <string>
#include <vector>

namespace Velmor::GUI
{
class IWidgetBase;
}

namespace Velmor::Graphics
{
class I2DGraphics;
}

namespace Velmor::AppEngine
{
class IConstAppObjectsDictionary;
}

namespace Velmor::AppEngine::Detail
{

/** A widget's drag of model objects, one edit gesture of the model from its start to its end.
    Copy and move are allowed unless the skin says otherwise. Leaves its widget when it goes, so
    the widget must outlive it (the skin model is cleared before the widgets go). */
class CModelDragSourceCapture final : public GUI::CDragDropSourceBase, public Core::CCapture
{
public:
    explicit CModelDragSourceCapture(GUI::IWidgetBase& widget);
    ~CModelDragSourceCapture() override;
    CModelDragSourceCapture(const CModelDragSourceCapture&) = delete;
    CModelDragSourceCapture& operator=(const CModelDragSourceCapture&) = delete;

    std::int32_t OnDragStart(GUI::IMouseEvent& event) override;
    void OnDragEnd(std::int32_t operation) override;

    /** Joins the widget's drag sources; false when the widget refuses. */
    bool Register();
    GUI::IWidgetBase& GetWidget() const { return mWidget; }

private:
    GUI::IWidgetBase& mWidget;
    bool mRegistered = false;
};

/** A widget taking drops into model objects: the capture is open while a drag that can drop is
    over it, so a drop is one edit gesture of the model. Leaves its widget when it goes. */
class CModelDropTargetCapture final : public Core::CCapture, public GUI::CDragDropTargetBase
{
public:
    explicit CModelDropTargetCapture(GUI::IWidgetBase& widget);
    ~CModelDropTargetCapture() override;
    CModelDropTargetCapture(const CModelDropTargetCapture&) = delete;
    CModelDropTargetCapture& operator=(const CModelDropTargetCapture&) = delete;

    std::int32_t OnDragEnter(System::IClipboard& data, GUI::IMouseEvent& event, std::int32_t offered) override;
    std::int32_t OnDragOver(System::IClipboard& data, GUI::IMouseEvent& event, std::int32_t offered) override;
    void OnDragLeave() override;
    std::int32_t OnDrop(System::IClipboard& data, GUI::IMouseEvent& event, std::int32_t offered) override;

    bool Register();
    GUI::IWidgetBase& GetWidget() const { return mWidget; }

private:
    GUI::IWidgetBase& mWidget;
    bool mRegistered = false;
};

/** Whether a file name is one of the ','-separated "*.ext" patterns: exact and case-sensitive,
    "*" standing for a name without an extension; empty patterns or "*.*" take every file. */
bool IsAcceptedFileType(const std::string& patterns, const std::string& path);

/** The path relative to the first root folder that holds it (compared without case, after
    normalization), else the path as it is. */
std::string RelativeToRoots(const std::string& path, const std::vector<std::string>& roots);

/** A dropped file loaded into one model object, its path and name written into strings when the
    skin asks. A file of another type, kind or content changes nothing and is reported to the
    model's message log. */
class CObjectFileDataReceiver final : public GUI::IClipboardDataReceiver
{
public:
    CObjectFileDataReceiver(const IConstAppObjectsDictionary& objects, std::string objectId,
                            std::string applicativeType);
    std::vector<std::string> GetSupportedTypes() override;
    bool CanLoadData(System::IClipboard& clipboard) override;
    bool LoadData(System::IClipboard& clipboard) override;

    GUIActions::CObjectFileLoader& GetLoader() { return mLoader; }
    void SetFileTypes(std::string types) { mFileTypes = std::move(types); }
    void SetPathString(DataModel::ICaptureString* path) { mPathString = path; }
    void SetNameString(DataModel::ICaptureString* name) { mNameString = name; }
    void AddRootFolder(std::string folder) { mRoots.push_back(std::move(folder)); }

private:
    bool ReadPath(System::IClipboard& clipboard, std::string& path) const;

    const IConstAppObjectsDictionary& mObjects;
    std::string mObjectId;
    std::string mFileTypes;
    GUIActions::CObjectFileLoader mLoader;
    std::vector<std::string> mRoots;
    DataModel::ICaptureString* mPathString = nullptr;
    DataModel::ICaptureString* mNameString = nullptr;
};

/** Link command: the drag source's objects, one data provider each, then the source joins its
    widget. False when the list is empty (only separators is not empty) or an object is unknown or
    cannot be written; the other objects are connected all the same. */
class CDragSourcesConnect final : public Core::TIReturnCommand<bool>
{
public:
    CDragSourcesConnect(CModelDragSourceCapture& source, CSkinBuildState& state) : mSource(source), mState(state) {}
    bool Execute() override;

    std::string mSourceIds;
    std::string mApplicativeTypes;
    std::string mContext;

private:
    CModelDragSourceCapture& mSource;
    CSkinBuildState& mState;
};

/** Link command: the drop target's objects, an object receiver each and a file receiver where
    the skin lists file types, then the target joins its widget. */
class CDropTargetsConnect final : public Core::TIReturnCommand<bool>
{
public:
    CDropTargetsConnect(CModelDropTargetCapture& target, CSkinBuildState& state) : mTarget(target), mState(state) {}
    bool Execute() override;

    std::string mTargetIds;
    std::string mFileTypes;
    std::string mApplicativeTypes;
    std::string mContext;
    std::string mNameStringIds;
    std::string mPathStringIds;
    std::string mRootPaths;

private:
    CModelDropTargetCapture& mTarget;
    CSkinBuildState& mState;
};

/** "drag_source_ids" (not empty) and its group: the source, its link command and, with an id,
    "<id>.drag_enabled", ".dragging" and ".drag_operation" when required. The image is what the
    drag shows (null: none). The AND of the registrations. */
bool SetupDragSource(CSkinBuildState& state, GUI::IWidgetBase& widget, const SkinAttributes& attributes,
                     Graphics::I2DGraphics* image);
/** "drop_target_ids" (present, even empty) and its group, the same way with the prefix "drop_". */
bool SetupDropTarget(CSkinBuildState& state, GUI::IWidgetBase& widget, const SkinAttributes& attributes);

} // namespace Velmor::AppEngine::Detail
