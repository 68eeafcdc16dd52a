/*
 * Checks dragging values between widgets of a skin and dropping outside data or files on them. A
 * drag is played as backend input on a loaded skin whose adapter has been given a drag session; a
 * drop from elsewhere calls the adapter's drop target directly with a memory clipboard. Either way
 * the results are read from the same places: the skin's objects, its capture state and its log.
 * Further tests load skins with bad or empty id lists through the factory, and the last two call
 * the file type and root path helpers alone.
 */
#include "Velmor/Views/SkinUI/Detail/SkinDragDrop.h"

#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Views/GUIActions/CObjectTransfer.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CDragSession.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using GUI::DragDropOperation::kCopy;
using GUI::DragDropOperation::kLink;
using GUI::DragDropOperation::kMove;

// Stands in for the platform's event where a drop target is called directly: such an event never
// came through the backend, so there is no input to hand out.
class CNoNativeEvent final : public GUI::INativeEvent
{
public:
    const void* GetBackendInput() const override { return nullptr; }
};

/** A mouse event at a point, with Alt held or not. */
class CPointEvent final : public GUI::IMouseEvent
{
public:
    explicit CPointEvent(Core::C2DPoint point, bool alt = false) : mPoint(point), mAlt(alt) {}
    GUI::INativeEvent& GetNativeEvent() override { return mNative; }
    Core::C2DPoint GetPosition() const override { return mPoint; }
    // Alt is the only modifier these events can report; any other key reads as up, whatever the
    // flag.
    bool IsKeyDown(GUI::EModifierKey key) const override { return mAlt && key == GUI::kModifierAlt; }
    // The left button always counts as held, as it is during a drag.
    bool IsButtonDown(std::int32_t button) const override { return button == 0; }
    bool IsAnyButtonDown() const override { return true; }

private:
    // Handed out by reference from GetNativeEvent, so it lives as long as the event itself.
    CNoNativeEvent mNative;
    Core::C2DPoint mPoint;
    bool mAlt;
};

/** Counts the begin and end events of a capture. */
struct SGestures
{
    // Registers the addresses of its own counters and keeps a reference to the capture, so the
    // capture has to outlive this object.
    explicit SGestures(Core::ICapture& capture) : mCapture(capture)
    {
        capture.GetBeginCaptureEventProvider()->AddListener(&begins);
        capture.GetEndCaptureEventProvider()->AddListener(&ends);
    }
    // Takes both counters off before they are destroyed, so that the capture is not left with
    // pointers to them.
    ~SGestures()
    {
        Core::ICommand* listener = &begins;
        mCapture.GetBeginCaptureEventProvider()->RemoveListener(listener, false);
        listener = &ends;
        mCapture.GetEndCaptureEventProvider()->RemoveListener(listener, false);
    }
    // A copy would hold counters that were never registered, and its destructor would try to
    // remove them.
    SGestures(const SGestures&) = delete;
    SGestures& operator=(const SGestures&) = delete;

    Core::ICapture& mCapture;
    CCounter begins;
    CCounter ends;
};

// A handle beside two knobs, each 32 by 16: the handle (which, unlike a knob, leaves mouse drags
// to its drag source) drags what it lists, the right knob takes drops.
std::string KnobsSkin(const std::string& sourceAttributes, const std::string& targetAttributes,
                      const std::string& required = "")
{
    // The row puts the handle at columns 0 to 31, the knob of src at 32 to 63 and the knob of dst
    // at 64 to 95, so the tests drag from x = 8 to x = 80. The extra required ids are appended
    // straight after "path;name" and so must begin with a semicolon.
    return "<SKIN width='96' height='16'><REQUIRED_OBJECTS object_ids='path;name" + required +
           "'/><PARAM id='src' max='10'/><PARAM id='dst' max='10'/><STRING id='path'/><STRING id='name'/>"
           "<ROW><WIDGET width='32' height='16' mouse_sensitive='true' id='from' " +
           sourceAttributes +
           "/><INVISIBLE_PARAM_KNOB param_id='src' width='32' height='16'/>"
           "<INVISIBLE_PARAM_KNOB param_id='dst' width='32' height='16' id='to' " +
           targetAttributes + "/></ROW></SKIN>";
}

/** A loaded, open skin on the headless display whose view takes part in a drag session. */
class CDragDropSkin
{
public:
    // Returns false as soon as loading or opening fails. The session is attached last, because the
    // adapter exists only once the view has been created.
    bool Load(const std::string& skin)
    {
        const std::string path = mHost.Write(skin, "skin.xml");
        if (!mHost.widget->LoadSkin(path.c_str(), 1.0) || !mHost.widget->CreateView({0, 0}))
            return false;
        Adapter().SetDragSession(&mSession);
        return true;
    }
    // The session is declared after the host and so is destroyed before it; detaching it here
    // keeps the adapter from pointing at a dead session. After a failed load there may be no
    // widget to detach from.
    ~CDragDropSkin()
    {
        if (mHost.widget->GetWidget() != nullptr)
            Adapter().SetDragSession(nullptr);
    }

    GUI::CLightWidgetAdapter& Adapter() { return static_cast<GUI::CLightWidgetAdapter&>(*mHost.widget->GetWidget()); }
    CGUISkinData& Data() { return mHost.widget->GetSkinData(); }
    // Gives null for an id the skin does not have under the wanted type. Param and Text
    // dereference the result unchecked, so they are for ids that KnobsSkin declares.
    template <class T>
    T* Find(const char* id)
    {
        return FindAppObject<T>(Data().GetSkinModel().GetObjects(), id, false);
    }
    DataModel::ICaptureParam& Param(const char* id) { return *Find<DataModel::ICaptureParam>(id); }
    std::string Text(const char* id) { return Find<DataModel::ICaptureString>(id)->GetValue(); }

    void Send(GUI::Private::EBackendInput kind, int x, int y, std::uint32_t buttons, std::uint32_t modifiers = 0)
    {
        GUI::Private::SBackendInput input;
        input.kind = kind;
        input.window = Adapter().GetWindow();
        input.x = x;
        input.y = y;
        // A motion names no button; anything else sent here is a press or release of the left one.
        input.button = kind == GUI::Private::EBackendInput::kMotion ? -1 : 0;
        input.buttons = buttons;
        input.modifiers = modifiers;
        mHost.backend.Send(input);
    }
    /** Presses over the source, drags to the target and, unless asked to stop there, releases. */
    void Drag(int fromX, int toX, std::uint32_t modifiers = 0, bool release = true)
    {
        using GUI::Private::EBackendInput;
        constexpr std::uint32_t kLeft = GUI::Private::kBackendButtonLeft;
        // The pointer hovers first, then presses, moves 4 pixels within the source and only then
        // jumps to the target: from 8 to 80 the columns are 8, 8, 12, 80. Row 8 is the middle of
        // the 16-pixel row. The modifiers are held from the first motion of the drag, not at the
        // press.
        Send(EBackendInput::kMotion, fromX, 8, 0);
        Send(EBackendInput::kButtonDown, fromX, 8, kLeft);
        Send(EBackendInput::kMotion, fromX + 4, 8, kLeft, modifiers);
        Send(EBackendInput::kMotion, toX, 8, kLeft, modifiers);
        if (release)
            Send(EBackendInput::kButtonUp, toX, 8, 0, modifiers);
    }

    CSkinWidgetHost mHost;
    // One session per skin, so a drag left open by one case cannot reach the next.
    GUI::Private::CDragSession mSession;
};

/** The object clipboard format a receiver of the object takes (the same a provider gives). */
std::string ObjectFormat(Runtime::IDynamicObject& object)
{
    // Asks a provider holding the object for its first supported type, so the tests need not spell
    // out format names. Objects of different kinds are expected to give different ones.
    GUIActions::CObjectDataProvider provider("", "");
    provider.SetObject(&object);
    return provider.GetSupportedTypes().front();
}

std::string WidgetLog(CGUISkinWidget& widget)
{
    return LogText(widget.GetMessageLog());
}

// The handle's drag takes the operations the skin allows and the modifier picks: a move clears
// the source once the target took its value, a copy leaves it, and nothing moves without a drag.
// The whole drag is one edit gesture of the skin and the drop one edit of the target.
TEST(SkinDragDrop, ADragFromAHandleToAKnobCopiesOrMovesItsValueAsOneGesture)
{
    // The last four numbers of a case are the values of both parameters afterwards and how many
    // gestures the skin and the target saw. src starts at 7 and dst at 0, so 7 and 0 mean a move,
    // 7 and 7 a copy, and 0 and 7 no transfer.
    struct SCase
    {
        const char* what;
        const char* source;
        const char* target;
        std::uint32_t modifiers;
        double dst;
        double src;
        int skinGestures;
        int dropEdits;
    };
    constexpr std::uint32_t kAlt = GUI::Private::kBackendModifierAlt;
    const SCase cases[] = {
        {"copy and move allowed: a move", "", "", 0, 7, 0, 1, 1},
        {"Alt: a copy", "", "", kAlt, 7, 7, 1, 1},
        {"only copy", "drag_operations='copy'", "", 0, 7, 7, 1, 1},
        {"the word Move in any case", "drag_operations='Move'", "", 0, 7, 0, 1, 1},
        {"copy and link given, no modifier: a copy", "drag_operations='link;COPY'", "", 0, 7, 7, 1, 1},
        {"no known word: no drag, the gesture ends at once", "drag_operations='bogus'", "", 0, 0, 7, 1, 0},
        {"drag disabled: no drag", "drag_enabled='false'", "", 0, 0, 7, 0, 0},
        {"drop disabled: dragged, nothing dropped", "", "drop_enabled='false'", 0, 0, 7, 1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDragDropSkin skin;
        ASSERT_TRUE(skin.Load(KnobsSkin(std::string("drag_source_ids='src' ") + c.source,
                                        std::string("drop_target_ids='dst' ") + c.target)))
            << WidgetLog(*skin.mHost.widget);
        // The value is set before the counters are attached, so only the drag itself can add to
        // them.
        skin.Param("src").SetValue(7);
        // Both counters are declared after the skin and so are gone before it, which their
        // destructors need.
        SGestures skinGestures(skin.Data());
        // This one listens to the target parameter's own capture, while the one above listens to
        // the whole skin. A drag that drops nothing therefore still counts one skin gesture but no
        // edit of dst.
        SGestures dropEdits(*Runtime::QueryInterfaceAs<Core::ICapture>(*skin.Find<Runtime::IDynamicObject>("dst")));
        skin.Drag(8, 80, c.modifiers);
        // The release must have closed the session in every case, including those where no drag
        // began.
        EXPECT_FALSE(skin.mSession.IsActive());
        EXPECT_EQ(skin.Param("dst").GetValue(), c.dst);
        EXPECT_EQ(skin.Param("src").GetValue(), c.src);
        EXPECT_EQ(skinGestures.begins.count, c.skinGestures);
        EXPECT_EQ(skinGestures.ends.count, c.skinGestures);
        EXPECT_FALSE(skin.Data().IsCapturing());
        EXPECT_EQ(dropEdits.begins.count, c.dropEdits);
        EXPECT_EQ(dropEdits.ends.count, c.dropEdits);
    }
}

// The widget's drag state is published under its id while the drag lasts and falls back to 0.
TEST(SkinDragDrop, TheDragStateIsPublishedDuringTheDrag)
{
    CDragDropSkin skin;
    // The six states are listed among the required objects, which makes the skin name them and
    // lets the test find them by id.
    ASSERT_TRUE(skin.Load(KnobsSkin("drag_source_ids='src'", "drop_target_ids='dst'",
                                    ";from.dragging;from.drag_operation;from.drag_enabled;to.dropping;"
                                    "to.drop_operation;to.drop_enabled")))
        << WidgetLog(*skin.mHost.widget);
    struct SObject
    {
        const char* id;
        double during;
    };
    const SObject objects[] = {{"from.dragging", 1},   {"from.drag_operation", kMove}, {"from.drag_enabled", 1},
                               {"to.dropping", 1},     {"to.drop_operation", kMove},   {"to.drop_enabled", 1}};
    // The existence check comes first, since the loops below dereference the results without one.
    for (const SObject& object : objects)
        ASSERT_NE(skin.Find<DataModel::IConstCaptureParam>(object.id), nullptr) << object.id;
    skin.Param("src").SetValue(7);
    // Stops with the button still down over the target, so the states can be read in the middle of
    // the drag.
    skin.Drag(8, 80, 0, false);
    ASSERT_TRUE(skin.mSession.IsActive());
    for (const SObject& object : objects)
        EXPECT_EQ(skin.Find<DataModel::IConstCaptureParam>(object.id)->GetValue(), object.during) << object.id;
    // After the release, activity and operation fall back to 0, while the two enabled states keep
    // their 1: they tell what the widget allows and not what is going on.
    skin.Send(GUI::Private::EBackendInput::kButtonUp, 80, 8, 0);
    for (const SObject& object : objects)
        EXPECT_EQ(skin.Find<DataModel::IConstCaptureParam>(object.id)->GetValue(),
                  std::string(object.id).ends_with("_enabled") ? 1.0 : 0.0)
            << object.id;
    EXPECT_EQ(skin.Param("dst").GetValue(), 7);
}

// What a drag carries is the listed objects' values as they were when it started, one item per
// kind: read back by a receiver of the same kind, and dropped on a target listing the same kinds.
TEST(SkinDragDrop, TheDraggedDataCarriesTheListedValues)
{
    CDragDropSkin skin;
    // The two lists are paired by kind: the number of src goes to dst and the text of name goes to
    // path. The drag is limited to copying, since a move would clear the sources and hide what the
    // last check looks for.
    ASSERT_TRUE(skin.Load(KnobsSkin("drag_source_ids='src;name' drag_operations='copy'",
                                    "drop_target_ids='dst;path'")))
        << WidgetLog(*skin.mHost.widget);
    skin.Param("src").SetValue(7);
    skin.Find<DataModel::ICaptureString>("name")->SetValue("carried");
    skin.Drag(8, 80, 0, false);
    ASSERT_TRUE(skin.mSession.IsActive());
    // The source is changed while the drag is open. A later 7 in dst can then only come from data
    // stored at the start, not from reading src at the drop.
    skin.Param("src").SetValue(2); // after the start: not what the drag carries

    System::IClipboard& data = skin.mSession.GetData();
    auto& dst = *skin.Find<Runtime::IDynamicObject>("dst");
    EXPECT_TRUE(data.HasType(ObjectFormat(dst).c_str()));
    // Reads the dragged data without any drop, as another receiver could, and so tests the stored
    // item apart from the target widget.
    GUIActions::CObjectDataReceiver reader("", "");
    reader.SetObject(&dst);
    ASSERT_TRUE(reader.CanLoadData(data));
    ASSERT_TRUE(reader.LoadData(data));
    EXPECT_EQ(skin.Param("dst").GetValue(), 7);

    // The reader has just set dst to 7; setting it back to 0 makes the next 7 the work of the
    // drop.
    skin.Param("dst").SetValue(0);
    skin.Send(GUI::Private::EBackendInput::kButtonUp, 80, 8, 0);
    EXPECT_EQ(skin.Param("dst").GetValue(), 7);
    EXPECT_EQ(skin.Text("path"), "carried");
    EXPECT_EQ(skin.Param("src").GetValue(), 2) << "a copy leaves the source";
}

/** Drops the clipboard on the right knob the way a drag from another application does. */
std::int32_t DropOnTarget(CDragDropSkin& skin, System::IClipboard& data, std::int32_t offered = kCopy | kMove)
{
    // Enters before it drops, in the order a drag session keeps, at a point in the middle of the
    // knob of dst. The result is the operation the target carried out, 0 when it refused the data.
    GUI::IDragDropTarget& target = skin.Adapter().GetDropTarget();
    CPointEvent event({80, 8});
    target.OnDragEnter(data, event, offered);
    return target.OnDrop(data, event, offered);
}

// Data from elsewhere reaches the objects only when it is a readable value of their kind: text,
// another kind's item and malformed items of the right kind change nothing and leave no gesture
// open.
TEST(SkinDragDrop, ADropOfForeignOrMalformedDataChangesNothing)
{
    CDragDropSkin skin;
    ASSERT_TRUE(skin.Load(KnobsSkin("", "drop_target_ids='dst'"))) << WidgetLog(*skin.mHost.widget);
    // The formats are taken from live objects, so the malformed items below carry the very format
    // the target accepts and are refused for their content alone.
    const std::string paramFormat = ObjectFormat(*skin.Find<Runtime::IDynamicObject>("dst"));
    const std::string stringFormat = ObjectFormat(*skin.Find<Runtime::IDynamicObject>("path"));
    struct SCase
    {
        const char* what;
        std::string format;
        std::string bytes;
    };
    // The first two cases hold a readable 3 under a format that is not the target's; the rest have
    // the right format and bytes that give no value.
    const SCase cases[] = {
        {"plain text", GUI::Private::GetTextClipboardFormat(), "3"},
        {"a string's item", stringFormat, "<content>3</content>"},
        {"an empty item", paramFormat, ""},
        {"not XML", paramFormat, "\x01\x02<<<garbage"},
        {"no content", paramFormat, "<ClipboardData><Data/></ClipboardData>"},
        {"another root", paramFormat, "<Export content='1'/>"},
        {"cut short", paramFormat, "<ClipboardData><Data content='1"},
    };
    // One skin serves all the cases, so dst is set back to 5 each time, and a gesture left open by
    // one case would be seen at once by the check at its end.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        skin.Param("dst").SetValue(5);
        System::CMemoryClipboard data;
        ASSERT_TRUE(data.SetData(c.bytes.data(), static_cast<int>(c.bytes.size()), c.format.c_str()));
        EXPECT_EQ(DropOnTarget(skin, data), 0);
        EXPECT_EQ(skin.Param("dst").GetValue(), 5);
        EXPECT_FALSE(skin.Data().IsCapturing());
    }
    // The same target takes a readable value of its kind.
    GUIActions::CObjectDataProvider provider("", "");
    // The counterpart that has to succeed: without it, a target that refused everything would pass
    // the cases above. The value of 3 is set before the provider saves, and it differs from the 5
    // left in dst.
    provider.SetObject(skin.Find<Runtime::IDynamicObject>("src"));
    skin.Param("src").SetValue(3);
    System::CMemoryClipboard data;
    ASSERT_TRUE(provider.SaveDataForType(data, nullptr));
    EXPECT_NE(DropOnTarget(skin, data), 0);
    EXPECT_EQ(skin.Param("dst").GetValue(), 3);
}

// A dropped file of an accepted type loads into the object and writes its path (relative to the
// first root folder holding it) and name; any other file changes nothing, and one that does not
// read is reported.
TEST(SkinDragDrop, ADroppedFileFillsTheObjectAndItsPathAndNameStrings)
{
    // Used only to learn the folder in which the host writes its files; the roots of the test are
    // made beneath it.
    CSkinWidgetHost probe;
    const std::filesystem::path folder = std::filesystem::path(probe.Write("", "probe")).parent_path();
    const std::filesystem::path root = folder / "root";
    std::filesystem::create_directories(root / "sub");
    std::filesystem::create_directories(folder / "elsewhere");
    // The first root listed is never created and holds no file, so a match has to come from the
    // second. A file under root/sub thus gives "sub/a.preset", and one outside both keeps its full
    // path.
    const std::string fileTarget = "drop_target_ids='dst' drop_file_types='*.preset,*.kept' "
                                   "dropped_file_path_string_ids='path' dropped_file_name_string_ids='name' "
                                   "dropped_file_root_paths='" +
                                   (folder / "none").string() + "," + root.string() + "'";
    // What is put in the file before the drop: an export of the number, an export of the string,
    // text that breaks off in the middle of an element, or no file at all.
    enum class EContent
    {
        Value,
        StringValue,
        Garbage,
        Missing
    };
    struct SCase
    {
        const char* what;
        std::string target;
        std::string file;
        EContent content;
        double dst;
        double src;
        std::string path;
        std::string name;
        bool reported;
    };
    const std::string elsewhere = (folder / "elsewhere" / "b.kept").string();
    const SCase cases[] = {
        {"under a root", fileTarget, "root/sub/a.preset", EContent::Value, 4, 0, "sub/a.preset", "a", false},
        {"elsewhere: the full path", fileTarget, "elsewhere/b.kept", EContent::Value, 4, 0, elsewhere, "b", false},
        {"another case of the extension", fileTarget, "root/a.PRESET", EContent::Value, 5, 0, "", "", false},
        {"no extension", fileTarget, "root/a", EContent::Value, 5, 0, "", "", false},
        {"a string's export", fileTarget, "root/s.preset", EContent::StringValue, 5, 0, "", "", true},
        {"not an export", fileTarget, "root/g.preset", EContent::Garbage, 5, 0, "", "", true},
        {"gone", fileTarget, "root/gone.preset", EContent::Missing, 5, 0, "", "", true},
        {"any file", "drop_target_ids='dst' drop_file_types='*.*'", "root/c.anything", EContent::Value, 4, 0, "", "",
         false},
        {"one file types element for two ids: the first takes the file",
         "drop_target_ids='dst;src' drop_file_types='*.preset'", "root/d.preset", EContent::Value, 4, 0, "", "", false},
    };
    // A fresh skin for each case, as the target's attributes differ, while the folder is shared.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDragDropSkin skin;
        ASSERT_TRUE(skin.Load(KnobsSkin("", c.target))) << WidgetLog(*skin.mHost.widget);
        const std::string file = (folder / c.file).string();
        // A file left over from an earlier run would spoil the case that needs it to be missing.
        std::filesystem::remove(file);
        // The 4 and the text exist only to be exported; both are reset once the file is written.
        skin.Param("src").SetValue(4);
        skin.Find<DataModel::ICaptureString>("name")->SetValue("kept");
        // The stream for the broken file is a temporary that closes at the end of its statement,
        // so the bytes are on disk before the drop.
        if (c.content == EContent::Value)
            ASSERT_TRUE(GUIActions::SaveExportFile(*skin.Find<Runtime::IDynamicObject>("src"), "", "", file.c_str()));
        else if (c.content == EContent::StringValue)
            ASSERT_TRUE(GUIActions::SaveExportFile(*skin.Find<Runtime::IDynamicObject>("name"), "", "", file.c_str()));
        else if (c.content == EContent::Garbage)
            std::ofstream(file, std::ios::binary) << "<Export><content>";
        // With src at 0 and dst at 5, a 4 in dst can only come from the file, and a 4 in src would
        // show that the second id took it instead of the first.
        skin.Param("src").SetValue(0);
        skin.Param("dst").SetValue(5);
        skin.Find<DataModel::ICaptureString>("path")->SetValue("");
        skin.Find<DataModel::ICaptureString>("name")->SetValue("");
        // Cleared so that the search below finds only what the drop itself reports.
        skin.mHost.widget->GetMessageLog().Clear();

        System::CMemoryClipboard data;
        ASSERT_TRUE(GUI::SetClipboardFile(data, file.c_str()));
        const std::int32_t operation = DropOnTarget(skin, data);
        // The target is offered both copy and move and still has to answer with copy; a move would
        // tell the giver to remove its file. An expected dst of 4 marks the cases where the file
        // is taken.
        EXPECT_EQ(operation, c.dst == 4 ? kCopy : 0) << "a file is only ever copied";
        EXPECT_EQ(skin.Param("dst").GetValue(), c.dst);
        EXPECT_EQ(skin.Param("src").GetValue(), c.src);
        EXPECT_EQ(skin.Text("path"), c.path);
        EXPECT_EQ(skin.Text("name"), c.name);
        // Only a file of an accepted type that cannot be read into dst is reported. One refused
        // for its type, such as a.PRESET, leaves the log silent.
        EXPECT_EQ(WidgetLog(*skin.mHost.widget).find("cannot load the dropped file into dst") != std::string::npos,
                  c.reported)
            << WidgetLog(*skin.mHost.widget);
        EXPECT_FALSE(skin.Data().IsCapturing());
    }
}

// Another application names its files only with the drop: while it drags, a file of any type is
// taken, and the drop itself refuses a file of a type the target does not list.
TEST(SkinDragDrop, AFileOfferedWithoutItsNamesWaitsForTheDropToCheckTheType)
{
    CSkinWidgetHost probe;
    const std::filesystem::path folder = std::filesystem::path(probe.Write("", "probe")).parent_path();
    struct SCase
    {
        const char* what;
        const char* file;
        double dst;
    };
    // Both files hold the same valid export, so the type alone decides between 4, the loaded
    // value, and 5, the untouched one.
    const SCase cases[] = {
        {"a listed type", "a.preset", 4},
        {"another type", "a.wav", 5},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDragDropSkin skin;
        ASSERT_TRUE(skin.Load(KnobsSkin("", "drop_target_ids='dst' drop_file_types='*.preset'")))
            << WidgetLog(*skin.mHost.widget);
        const std::string file = (folder / c.file).string();
        skin.Param("src").SetValue(4);
        ASSERT_TRUE(GUIActions::SaveExportFile(*skin.Find<Runtime::IDynamicObject>("src"), "", "", file.c_str()));
        skin.Param("dst").SetValue(5);

        // An item of the file format with no bytes in it: the target can see that a file is coming
        // but not which one.
        System::CMemoryClipboard offer;
        ASSERT_TRUE(offer.SetData("", 0, GUI::Private::GetFileClipboardFormat()));
        GUI::IDragDropTarget& target = skin.Adapter().GetDropTarget();
        CPointEvent event({80, 8});
        EXPECT_EQ(target.OnDragEnter(offer, event, kCopy), kCopy);
        System::CMemoryClipboard dropped;
        ASSERT_TRUE(GUI::SetClipboardFile(dropped, file.c_str()));
        // The first moment the names are known. The answer turns from copy to 0 when the type is
        // not listed, although entering had been accepted.
        EXPECT_EQ(target.OnPrepareDrop(dropped, event, kCopy), c.dst == 4 ? kCopy : 0);
        // A refused drop ends with a leave instead, so that the target gives up its drag state as
        // it would in a real session.
        if (c.dst == 4)
            EXPECT_EQ(target.OnDrop(dropped, event, kCopy), kCopy);
        else
            target.OnDragLeave();
        EXPECT_EQ(skin.Param("dst").GetValue(), c.dst);
        EXPECT_FALSE(skin.Data().IsCapturing());
    }
}

// Ids the link stage cannot use are reported like every other unknown id and fail the load; the
// objects that can be used are connected all the same.
TEST(SkinDragDrop, IdsThatDoNotResolveFailTheLoadWithTheUsualMessage)
{
    // Holds one widget and the log entry it must cause. An entry starts with its severity and ends
    // with a bar, so the match covers the whole message and not just part of it.
    struct SCase
    {
        const char* widget;
        const char* message;
    };
    // The cases separate three failures: an id that names nothing, an object that exists but
    // cannot be saved or loaded, and b, which exists but is a number where a string is needed.
    const SCase cases[] = {
        {"<WIDGET drag_source_ids='a;nope'/>", "E:nope: Unknown identifier (object does not exist).|"},
        {"<WIDGET drop_target_ids='nope;a'/>", "E:nope: Unknown identifier (object does not exist).|"},
        {"<WIDGET id='w' drag_source_ids='w.mouse_wheel_up'/>",
         "E:w.mouse_wheel_up: cannot use as drag source, object is not serializable.|"},
        {"<WIDGET id='w' drop_target_ids='w.mouse_wheel_up'/>",
         "E:w.mouse_wheel_up: cannot use as drop target, object is not deserializable.|"},
        {"<WIDGET drop_target_ids='a' drop_file_types='*.x' dropped_file_path_string_ids='b'/>",
         "E:b: Unknown string identifier (wrong object type).|"},
        {"<WIDGET drop_target_ids='a' drop_file_types='*.x' dropped_file_name_string_ids='nope'/>",
         "E:nope: Unknown identifier (object does not exist).|"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.widget);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><PARAM id='a'/><PARAM id='b'/>") + c.widget + "</SKIN>";
        // The result and the log are checked separately, since a load could fail for some other
        // reason than the one expected.
        EXPECT_FALSE(host.mFactory.LoadFromString(skin.c_str(), nullptr));
        EXPECT_NE(LogText(host.mLog).find(c.message), std::string::npos) << LogText(host.mLog);
    }
}

// Lists made only of separators, or a drop target listing nothing, build and connect nothing
// without an error.
TEST(SkinDragDrop, EmptyListsBuildWithoutErrors)
{
    // The third widget mixes a usable id and type with blank entries, which have to be skipped and
    // not looked up as unknown ids.
    for (const char* widget : {"<WIDGET drag_source_ids=';;'/>", "<WIDGET drop_target_ids=''/>",
                               "<WIDGET drop_target_ids='a;;' drop_file_types=';*.x'/>"})
    {
        SCOPED_TRACE(widget);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><PARAM id='a'/>") + widget + "</SKIN>";
        EXPECT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << LogText(host.mLog);
        // Success alone would not show a complaint that was logged without failing the load.
        EXPECT_EQ(LogText(host.mLog).find("E:"), std::string::npos) << LogText(host.mLog);
    }
}

// The comparison respects case, so a.WAV does not match *.wav. Only the last extension of the last
// path component counts: a.wav.gz is refused, and so is a file without an extension inside a
// folder called x.wav. A file named just ".wav" is accepted, and a bare * in a list takes files
// without any extension.
TEST(SkinDragDrop, FileTypesMatchTheExtensionExactly)
{
    struct SCase
    {
        const char* patterns;
        const char* path;
        bool accepted;
    };
    const SCase cases[] = {
        {"*.wav,*.aif", "/x/a.wav", true},      {"*.wav,*.aif", "/x/a.aif", true},
        {"*.wav,*.aif", "/x/a.WAV", false},     {"*.wav,*.aif", "/x/a", false},
        {"*.wav,*.aif", "/x.wav/a", false},     {"*.wav,*.aif", "/x/a.wav.gz", false},
        {"*.*", "/x/a", true},                  {"", "/x/anything.at.all", true},
        {"*,*.wav", "/x/noextension", true},    {"*.wav", "/x/.wav", true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Detail::IsAcceptedFileType(c.patterns, c.path), c.accepted) << c.patterns << " " << c.path;
}

// Roots are tried in order and compared without regard to case, with or without a slash at the
// end. They match whole folder names only: /data/pre does not hold /data/presets/a.wav, so that
// path comes back in full, as it does when there are no roots. With /other and /data the first is
// passed over and the second leaves presets/a.wav.
TEST(SkinDragDrop, APathIsMadeRelativeToTheFirstRootHoldingIt)
{
    struct SCase
    {
        std::vector<std::string> roots;
        const char* path;
        const char* expected;
    };
    const SCase cases[] = {
        {{"/data/presets"}, "/data/presets/sub/a.wav", "sub/a.wav"},
        {{"/DATA/Presets/"}, "/data/presets/a.wav", "a.wav"},
        {{"/other", "/data"}, "/data/presets/a.wav", "presets/a.wav"},
        {{"/data/pre"}, "/data/presets/a.wav", "/data/presets/a.wav"},
        {{}, "/data/a.wav", "/data/a.wav"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Detail::RelativeToRoots(c.path, c.roots), c.expected) << c.path;
}

} // namespace
} // namespace Velmor::AppEngine::Testing
