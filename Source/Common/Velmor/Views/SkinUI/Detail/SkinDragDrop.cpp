/*
 * Lets elements of a skin act as drag sources and drop targets for the model's objects and for
 * files from outside. The two set-up functions read an element's attributes, create a capture for
 * its widget that the model adopts, publish the drag state as parameters and queue a link command
 * holding the raw id lists. When that command executes, it resolves the ids, attaches data
 * providers or receivers to the capture and only then registers the capture with the widget.
 * During a drag, the captures bracket the base class's handling with BeginCapture and EndCapture,
 * while the receivers decide what is accepted and load it. The lists in the attributes are matched
 * by position, so the first applicative type belongs to the first id, and so on.
 */
#include "Velmor/Views/SkinUI/Detail/SkinDragDrop.h"

#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/ISkinUI.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/CoreUtilities/TDestroyAdapter.h"
#include "Velmor/DataModel/ObjectValues.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueWrapper.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IWidgetBase.h"
#include "Velmor/Serialization/IValueDeSerialize.h"
#include "Velmor/Serialization/IValueSerialize.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Clipboard/IClipboardData.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace Velmor::AppEngine::Detail
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;

/** The ';' (or other) separated elements; an empty text has none, "a;" has "a" and "". */
std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> items;
    if (text.empty())
        return items;
    // Empty elements are kept so that positions stay aligned between lists: "a;;b" gives "a", ""
    // and "b". The loop ends at the element with no separator after it, which is the last one.
    for (std::size_t start = 0;;)
    {
        const std::size_t end = text.find(separator, start);
        items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

// Lets a companion list be shorter than the id list: positions past its end read as empty. The
// result refers either to the list's own element or to a static string, so it must not outlive the
// list.
const std::string& ItemAt(const std::vector<std::string>& items, std::size_t index)
{
    static const std::string kNone;
    return index < items.size() ? items[index] : kNone;
}

/** The object an id of a drag or drop list names, when it offers Interface; null (and the load
    failed, with the refusal logged when the object exists) otherwise. */
template <class Interface>
Runtime::IDynamicObject* FindDragDropObject(CSkinBuildState& state, IAppObjectsDictionary& objects,
                                            const std::string& id, const char* refusal)
{
    Runtime::IDynamicObject* object = FindAppObject<Runtime::IDynamicObject>(objects, id.c_str(), true);
    if (object != nullptr && Runtime::QueryInterfaceAs<Interface>(*object) == nullptr)
    {
        state.Log(0, id + refusal);
        return nullptr;
    }
    return object;
}

// A missing attribute and an empty one both come back as "". Where the difference matters, the
// attribute has to be read directly, as SetupDropTarget does with its ids.
std::string Attribute(const SkinAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

// Hands the object to the model through an adapter that destroys it. The returned pointer is for
// further set-up only, and the caller must not delete it.
template <class T>
T* Adopt(ISkinModel& model, T* object)
{
    model.AdoptObject(new CoreUtilities::TDestroyAdapter<T>(object));
    return object;
}

// Takes over a text allocated with new[] and frees it after copying. The argument may be null,
// which gives "".
std::string OwnedText(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return owned != nullptr ? owned.get() : "";
}

/** Clears the object a move took away, with the model off meanwhile so that nothing it drives
    reacts to the intermediate values. */
class CCleanupCb final : public Core::ICommand
{
public:
    CCleanupCb(Runtime::IDynamicObject& object, ISkinModel& model) : mObject(object), mModel(model) {}
    void Execute() override
    {
        // A model that was already off stays off afterwards; only one that was on is switched back
        // on.
        const bool enabled = mModel.IsEnabled();
        mModel.SetEnabled(false);
        (void)DataModel::ClearObjectValue(mObject);
        if (enabled)
            mModel.SetEnabled(true);
    }

private:
    // Both are borrowed, so the object and the model have to be alive whenever the command runs.
    Runtime::IDynamicObject& mObject;
    ISkinModel& mModel;
};

/** "<id>.dragging"/".dropping" and "<id>.drag_operation"/".drop_operation", each when required. */
template <class Owner>
bool PublishDragState(CSkinBuildState& state, const std::string& id, Owner& owner, bool (Owner::*flag)() const,
                      Core::CEventProvider& flagChanged, const char* flagSuffix, std::int32_t (Owner::*operation)() const,
                      Core::CEventProvider& operationChanged, const char* operationSuffix)
{
    // An id the skin does not require is skipped without counting as a failure, so true can also
    // mean that nothing was published.
    ISkinModel& model = state.mModelFactory.GetModel();
    ISkinModelExposure& required = state.mModelFactory.GetRequiredObjectIds();
    auto fill = [](CParamInfo& info, const std::string& name, EParamType type, double maximum) {
        info.SetName(name.c_str());
        info.SetType(type);
        info.SetMinValue(0);
        info.SetMaxValue(maximum);
        info.SetDefaultValue(0);
    };
    bool ok = true;
    const std::string flagId = id + "." + flagSuffix;
    if (required.IsObjectIdIncluded(flagId.c_str()))
    {
        // The parameter is built from the owner's getter and its change event rather than from a
        // value copied here, so the owner must live as long as the parameter is in use.
        auto* param = new DataModel::TConstCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, bool>(
            &owner, flag, &flagChanged);
        fill(param->GetInfoForChange(), flagId, EParamType::Boolean, 1);
        ok = model.AddConstParam(flagId.c_str(), param, &required, true);
    }
    const std::string operationId = id + "." + operationSuffix;
    if (required.IsObjectIdIncluded(operationId.c_str()))
    {
        auto* param = new DataModel::TConstCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, std::int32_t>(
            &owner, operation, &operationChanged);
        fill(param->GetInfoForChange(), operationId, EParamType::Integer, GUI::DragDropOperation::kLink);
        // The call stands before "&& ok" so that the operation parameter is still added when
        // adding the flag has failed.
        ok = model.AddConstParam(operationId.c_str(), param, &required, true) && ok;
    }
    return ok;
}

} // namespace

// ---- the captures

CModelDragSourceCapture::CModelDragSourceCapture(GUI::IWidgetBase& widget) : mWidget(widget)
{
    // The default for elements without a drag_operations attribute; SetupDragSource replaces it
    // when the attribute is present.
    SetAllowedOperations(GUI::DragDropOperation::kCopy | GUI::DragDropOperation::kMove);
}

CModelDragSourceCapture::~CModelDragSourceCapture()
{
    // The widget refers to this capture from a successful Register() on, so the entry must go
    // before the capture does. It also means the widget has to outlive the capture.
    if (mRegistered)
        mWidget.RemoveDragSource(*this);
}

bool CModelDragSourceCapture::Register()
{
    // Repeated calls add the capture only once, while a failed attempt leaves the flag off and can
    // be made again.
    if (!mRegistered)
        mRegistered = mWidget.AddDragSource(*this);
    return mRegistered;
}

std::int32_t CModelDragSourceCapture::OnDragStart(GUI::IMouseEvent& event)
{
    // The capture begins before the base class decides. If no operation is allowed it ends at
    // once, otherwise it lasts until OnDragEnd.
    BeginCapture();
    const std::int32_t allowed = CDragDropSourceBase::OnDragStart(event);
    if (allowed == 0)
        EndCapture();
    return allowed;
}

void CModelDragSourceCapture::OnDragEnd(std::int32_t operation)
{
    // The base class finishes the drag while the capture is still held; swapping the two lines
    // would release it first.
    CDragDropSourceBase::OnDragEnd(operation);
    EndCapture();
}

CModelDropTargetCapture::CModelDropTargetCapture(GUI::IWidgetBase& widget) : mWidget(widget) {}

CModelDropTargetCapture::~CModelDropTargetCapture()
{
    if (mRegistered)
        mWidget.RemoveDropTarget(*this);
}

bool CModelDropTargetCapture::Register()
{
    if (!mRegistered)
        mRegistered = mWidget.AddDropTarget(*this);
    return mRegistered;
}

std::int32_t CModelDropTargetCapture::OnDragEnter(System::IClipboard& data, GUI::IMouseEvent& event,
                                                  std::int32_t offered)
{
    // The capture taken here is released by OnDragLeave, by OnDrop, or by an OnDragOver that
    // accepts no operation.
    BeginCapture();
    return CDragDropTargetBase::OnDragEnter(data, event, offered);
}

std::int32_t CModelDropTargetCapture::OnDragOver(System::IClipboard& data, GUI::IMouseEvent& event,
                                                 std::int32_t offered)
{
    // An earlier move answered with 0 has ended the capture, so it is begun again before each
    // answer. The pointer can thus pass from a refused spot to an accepted one within the same
    // drag.
    BeginCapture();
    const std::int32_t operation = CDragDropTargetBase::OnDragOver(data, event, offered);
    if (operation == 0)
        EndCapture();
    return operation;
}

void CModelDropTargetCapture::OnDragLeave()
{
    CDragDropTargetBase::OnDragLeave();
    EndCapture();
}

std::int32_t CModelDropTargetCapture::OnDrop(System::IClipboard& data, GUI::IMouseEvent& event, std::int32_t offered)
{
    BeginCapture();
    const std::int32_t operation = CDragDropTargetBase::OnDrop(data, event, offered);
    // A drop ends the drag over this widget whether or not it was accepted, so the result does not
    // matter here.
    EndCapture();
    return operation;
}

// ---- dropped files

bool IsAcceptedFileType(const std::string& patterns, const std::string& path)
{
    // "*.*" means any file only when it is the whole text; inside a longer list it is compared
    // like the other patterns.
    if (patterns.empty() || patterns == "*.*")
        return true;
    const System::CFilePath file(path.c_str());
    const std::string name = OwnedText(file.GetFileName());
    const std::size_t dot = name.rfind('.');
    // Only the last extension counts: "take.one.wav" becomes "*.wav", which "*.aif,*.wav" accepts.
    // A name without a dot becomes "*". The comparison below is exact, including case and any
    // spaces around the commas.
    const std::string pattern = "*" + (dot != std::string::npos ? name.substr(dot) : std::string());
    const std::vector<std::string> accepted = SplitList(patterns, ',');
    return std::find(accepted.begin(), accepted.end(), pattern) != accepted.end();
}

// The roots are tried in order and the first that fits wins, so a nested folder has to be listed
// before its parent to take effect. A path under none of them is returned unchanged.
std::string RelativeToRoots(const std::string& path, const std::vector<std::string>& roots)
{
    for (const std::string& root : roots)
    {
        // MakeRelative changes the object it is called on, so each root starts from a fresh copy
        // of the full path.
        System::CFilePath relative(path.c_str());
        if (relative.MakeRelative(root.c_str()))
            return relative.GetPath();
    }
    return path;
}

CObjectFileDataReceiver::CObjectFileDataReceiver(const IConstAppObjectsDictionary& objects, std::string objectId,
                                                 std::string applicativeType)
    : mObjects(objects), mObjectId(std::move(objectId)), mLoader(std::move(applicativeType), "")
{
}

std::vector<std::string> CObjectFileDataReceiver::GetSupportedTypes()
{
    return {GUI::GetFileClipboardFormat()};
}

bool CObjectFileDataReceiver::ReadPath(System::IClipboard& clipboard, std::string& path) const
{
    // The URL comes from another application: read within the bound pastes have.
    GUIActions::CBoundedClipboard bounded(clipboard);
    // An empty path counts as a failure, so callers may rely on a non-empty one whenever this
    // returns true.
    return GUI::GetClipboardFile(bounded, path) && !path.empty();
}

bool CObjectFileDataReceiver::CanLoadData(System::IClipboard& clipboard)
{
    if (!GUI::ClipboardHasFile(clipboard))
        return false;
    // Without a filter the path has no influence on the answer, so it is not read at all.
    if (mFileTypes.empty() || mFileTypes == "*.*")
        return true;
    // Another application names its files only with the drop: until then the kind is enough,
    // and the drop itself checks the type.
    const std::unique_ptr<System::IClipboardData> offered = clipboard.GetData(GUI::GetFileClipboardFormat());
    // Data that is present but has size 0 stands for a file not named yet. Data with content goes
    // on to the type check below, so a wrong type is already refused while hovering.
    if (offered != nullptr && offered->GetSize() == 0)
        return true;
    std::string path;
    return ReadPath(clipboard, path) && IsAcceptedFileType(mFileTypes, path);
}

bool CObjectFileDataReceiver::LoadData(System::IClipboard& clipboard)
{
    std::string path;
    // The type is checked again because CanLoadData may have said yes before the path was known.
    if (!ReadPath(clipboard, path) || !IsAcceptedFileType(mFileTypes, path))
        return false;
    // The strings below are set only after a successful load, so a failed one leaves them naming
    // the previous file.
    if (!mLoader.LoadFile(path.c_str()))
    {
        if (Core::IMessageLog* log = mObjects.GetMessageLog())
        {
            const std::string text = path + ": cannot load the dropped file into " + mObjectId +
                                     " (missing, too large, or not data of its kind).";
            log->Log(0, text.c_str(), 0);
        }
        return false;
    }
    // Both strings are optional and are null when the skin names none. The path is stored relative
    // to the first fitting root; the name is stored without folder or extension.
    if (mPathString != nullptr)
        mPathString->SetValue(RelativeToRoots(path, mRoots).c_str());
    if (mNameString != nullptr)
        mNameString->SetValue(OwnedText(System::CFilePath(path.c_str()).GetFileNameWithoutExtension()).c_str());
    return true;
}

// ---- link commands

bool CDragSourcesConnect::Execute()
{
    ISkinModel& model = mState.mModelFactory.GetModel();
    IAppObjectsDictionary& objects = mState.mModelFactory.GetObjects();
    const std::vector<std::string> ids = SplitList(mSourceIds, ';');
    const std::vector<std::string> types = SplitList(mApplicativeTypes, ';');
    bool ok = true;
    // SetupDragSource creates no command for an empty list, so this catches one that was filled in
    // some other way.
    if (ids.empty())
    {
        mState.Log(0, "drag_source_ids string is empty");
        ok = false;
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const std::string& id = ids[i];
        // An empty id only holds its place: with ids "a;;b" and types "x;y;z", b still gets z.
        if (id.empty())
            continue;
        Runtime::IDynamicObject* object = FindDragDropObject<Serialization::IValueSerialize>(
            mState, objects, id, ": cannot use as drag source, object is not serializable.");
        if (object == nullptr)
        {
            // One bad id makes the result false, but the remaining ids are still connected.
            ok = false;
            continue;
        }
        auto* provider = Adopt(model, new GUIActions::CObjectDataProvider(mContext, ItemAt(types, i)));
        provider->SetObject(object);
        // A drag carries one value per format: a later object of the same kind and applicative
        // type is not carried, which is worth a warning but does not fail the skin.
        if (!mSource.AddDataProvider(*provider))
            mState.Log(1, id + ": not carried by the drag, an earlier object gives the same kind of data.");
        mSource.AddMoveCommand(*Adopt(model, new CCleanupCb(*object, model)));
    }
    // Registration comes last, once the providers are attached, and is evaluated first in the
    // expression, so the sources that did resolve work even when another id failed.
    return mSource.Register() && ok;
}

bool CDropTargetsConnect::Execute()
{
    ISkinModel& model = mState.mModelFactory.GetModel();
    IAppObjectsDictionary& objects = mState.mModelFactory.GetObjects();
    // All six lists run in parallel. With targets "a;b" and file types ";*.wav", a takes no files
    // and b takes wav files, each in addition to data of its own kind.
    const std::vector<std::string> ids = SplitList(mTargetIds, ';');
    const std::vector<std::string> types = SplitList(mApplicativeTypes, ';');
    const std::vector<std::string> fileTypes = SplitList(mFileTypes, ';');
    const std::vector<std::string> names = SplitList(mNameStringIds, ';');
    const std::vector<std::string> paths = SplitList(mPathStringIds, ';');
    const std::vector<std::string> roots = SplitList(mRootPaths, ';');
    bool ok = true;
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const std::string& id = ids[i];
        if (id.empty())
            continue;
        Runtime::IDynamicObject* object = FindDragDropObject<Serialization::IValueDeSerialize>(
            mState, objects, id, ": cannot use as drop target, object is not deserializable.");
        if (object == nullptr)
        {
            ok = false;
            continue;
        }
        auto* receiver = Adopt(model, new GUIActions::CObjectDataReceiver(mContext, ItemAt(types, i)));
        receiver->SetObject(object);
        DataModel::ICaptureParam* alive = FindParamObjectById(objects, "alive", true);
        receiver->SetAliveParameter(alive);
        ok = mTarget.AddReceiver(*receiver, GUI::DragDropOperation::kCopy | GUI::DragDropOperation::kMove) && ok;

        const std::string& files = ItemAt(fileTypes, i);
        // No file types at this position means no file receiver, even though the receiver itself
        // treats an empty filter as accepting everything. A target that should take any file has
        // to say "*.*".
        if (files.empty())
            continue;
        auto* fileReceiver = Adopt(model, new CObjectFileDataReceiver(objects, id, ItemAt(types, i)));
        fileReceiver->GetLoader().SetAliveParameter(alive);
        fileReceiver->GetLoader().SetObject(object);
        fileReceiver->SetFileTypes(files);
        // Leaving the name out is fine, but an id that is given and not found makes the result
        // false. The receiver then holds null and skips that string when loading. The path string
        // below follows the same rule.
        if (const std::string& name = ItemAt(names, i); !name.empty())
        {
            auto* string = FindAppObject<DataModel::ICaptureString>(objects, name.c_str(), true);
            fileReceiver->SetNameString(string);
            ok = string != nullptr && ok;
        }
        if (const std::string& path = ItemAt(paths, i); !path.empty())
        {
            auto* string = FindAppObject<DataModel::ICaptureString>(objects, path.c_str(), true);
            fileReceiver->SetPathString(string);
            ok = string != nullptr && ok;
        }
        // The roots are a list within a list, with ';' between targets and ',' between the folders
        // of one target: "/A,/B;/C" gives the first target two roots and the second one.
        for (const std::string& root : SplitList(ItemAt(roots, i), ','))
        {
            System::CFilePath folder(root.c_str());
            folder.Normalize();
            // A folder that is empty after normalizing is dropped, so it does not take part in the
            // search for a fitting root.
            if (!folder.IsEmpty())
                fileReceiver->AddRootFolder(folder.GetPath());
        }
        // Files are offered as copy only, unlike the object receiver above, so a drop here does
        // not ask the other application to give up its file.
        ok = mTarget.AddReceiver(*fileReceiver, GUI::DragDropOperation::kCopy) && ok;
    }
    return mTarget.Register() && ok;
}

// ---- set-up while the element is read

bool SetupDragSource(CSkinBuildState& state, GUI::IWidgetBase& widget, const SkinAttributes& attributes,
                     Graphics::I2DGraphics* image)
{
    const std::string ids = Attribute(attributes, "drag_source_ids");
    // Without ids the element is simply no drag source, which is not an error.
    if (ids.empty())
        return true;
    CSkinModelFactory& factory = state.mModelFactory;
    auto* source = Adopt(factory.GetModel(), new CModelDragSourceCapture(widget));
    // When present, the attribute replaces the default completely: "Copy;LINK" allows copy and
    // link but not move, and an empty value allows nothing. Words other than the three known ones
    // are ignored.
    if (const char* operations = attributes.GetValue("drag_operations"); operations != nullptr)
    {
        std::int32_t allowed = 0;
        for (std::string word : SplitList(operations, ';'))
        {
            // tolower is only defined for values of unsigned char and EOF, hence the parameter
            // type: a negative char from a non-ASCII text must not reach it directly.
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (word == "copy")
                allowed |= GUI::DragDropOperation::kCopy;
            else if (word == "move")
                allowed |= GUI::DragDropOperation::kMove;
            else if (word == "link")
                allowed |= GUI::DragDropOperation::kLink;
        }
        source->SetAllowedOperations(allowed);
    }
    source->SetDragImage(image);
    state.mSkinUI.AddCapture(source);

    // The command only stores the texts here; the ids in them are looked up when it executes.
    auto* connect = new CDragSourcesConnect(*source, state);
    connect->mContext = Attribute(attributes, "drag_context");
    connect->mApplicativeTypes = Attribute(attributes, "drag_applicative_types");
    connect->mSourceIds = ids;
    factory.AddLinkCommand(connect);

    // Its enabled state's sub-object does not count, as for the widget's own.
    factory.ReadEnabledAttribute(*source, attributes, "drag_");
    // The published parameters are named after the element's id, so without one there is nothing
    // to publish, while dragging still works.
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
        return true;
    // The owner type is spelled out because the member pointers belong to the base class, whereas
    // deducing it from *source would give the derived capture and conflict.
    return PublishDragState<GUI::CDragDropSourceBase>(
        state, id, *source, &GUI::CDragDropSourceBase::IsDragging, source->GetDraggingChangedEvent(), "dragging",
        &GUI::CDragDropSourceBase::GetDragOperation, source->GetDragOperationChangedEvent(), "drag_operation");
}

bool SetupDropTarget(CSkinBuildState& state, GUI::IWidgetBase& widget, const SkinAttributes& attributes)
{
    const char* ids = attributes.GetValue("drop_target_ids");
    // Only a missing attribute means no drop target. An attribute that is present but empty still
    // creates and registers one, without receivers, unlike the sources, where empty and missing
    // are treated alike.
    if (ids == nullptr)
        return true;
    CSkinModelFactory& factory = state.mModelFactory;
    auto* target = Adopt(factory.GetModel(), new CModelDropTargetCapture(widget));
    state.mSkinUI.AddCapture(target);

    auto* connect = new CDropTargetsConnect(*target, state);
    connect->mTargetIds = ids;
    connect->mFileTypes = Attribute(attributes, "drop_file_types");
    connect->mApplicativeTypes = Attribute(attributes, "drop_applicative_types");
    connect->mContext = Attribute(attributes, "drop_context");
    connect->mNameStringIds = Attribute(attributes, "dropped_file_name_string_ids");
    connect->mPathStringIds = Attribute(attributes, "dropped_file_path_string_ids");
    connect->mRootPaths = Attribute(attributes, "dropped_file_root_paths");
    factory.AddLinkCommand(connect);

    factory.ReadEnabledAttribute(*target, attributes, "drop_");
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
        return true;
    // For an element with id "pad" this offers "pad.dropping" and "pad.drop_operation", each
    // created only when the skin requires it.
    return PublishDragState<GUI::CDragDropTargetBase>(
        state, id, *target, &GUI::CDragDropTargetBase::IsDraggingOver, target->GetDraggingOverChangedEvent(),
        "dropping", &GUI::CDragDropTargetBase::GetDropOperation, target->GetDropOperationChangedEvent(),
        "drop_operation");
}

} // namespace Velmor::AppEngine::Detail
