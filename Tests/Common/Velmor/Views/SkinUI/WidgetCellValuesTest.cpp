/*
 * Checks two kinds of glue between skin elements and the objects a host sees. One is a parameter
 * that shows or hides the widget of a layout cell. The other is a set of commands for a directory
 * menu: a connect command looks its object up by name when executed, a refresh command scans the
 * folder, and a later selection writes into the connected objects. That order matters: there is
 * nothing to select before the first refresh.
 */
#include "Velmor/Views/SkinUI/WidgetCellValues.h"

#include "Velmor/AppEngine/Connect/CAppObjectsDictionary.h"
#include "Velmor/CoreUtilities/CMemMessageLog.h"
#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Views/Widgets/CWidgetLayoutCell.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace Velmor::AppEngine
{
namespace
{

using Testing::CFunctionCommand;

TEST(WidgetCellValuesTest, VisibleWritesTheWidgetsWishAndNotifiesEveryWrite)
{
    GUI::CWidget widget;
    widget.SetSize({30, 20});
    GUI::Widgets::CWidgetLayoutCell cell(widget, 0, 0, 0, 1);
    auto visible = CreateWidgetCellVisibleParam(cell, "knob.visible");
    EXPECT_STREQ(visible->GetInfo().GetName(), "knob.visible");
    EXPECT_EQ(visible->GetInfo().GetMaxValue(), 1.0);
    EXPECT_EQ(visible->GetInfo().GetDefaultValue(), 1.0);
    int notified = 0;
    CFunctionCommand listener([&] { ++notified; });
    visible->GetValueChangedEventProvider()->AddListener(listener);

    // Three writes follow: 0, 1 and 1 again. The last one changes nothing on the widget but still
    // counts, so the listener ends at 3.
    visible->SetValue(0.0);
    EXPECT_FALSE(widget.IsShown());
    EXPECT_EQ(visible->GetValue(), 0.0);
    visible->SetValue(1.0);
    visible->SetValue(1.0);
    EXPECT_TRUE(widget.IsShown());
    EXPECT_EQ(notified, 3) << "every write, also of the same value";
    // Hidden another way: the wish stays, and nobody is told.
    cell.SetDisplayed(false);
    // The widget shows only while both the parameter and the cell's displayed flag allow it. Here
    // the parameter still reads 1 and the flag is false, so the widget is hidden.
    cell.UpdateVisibility();
    EXPECT_FALSE(widget.IsShown());
    EXPECT_EQ(visible->GetValue(), 1.0);
    EXPECT_EQ(notified, 3);
    // The listener is declared after the parameter and destroyed before it, so it has to be taken
    // off the provider first.
    visible->GetValueChangedEventProvider()->PurgeListener(&listener);
}

/** A folder of two presets, a menu over it and the objects a file selection menu names. */
struct CFileSelectMenu
{
    CFileSelectMenu()
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Crunch.preset") << "x";
        std::ofstream(folder / "Lead.preset") << "x";
        // The same folder serves as the directory to scan and as the single root path, which is
        // why the root index of a chosen file is 0 later on.
        builder.SetAttributes(folder.c_str(), "*.preset", folder.c_str());
        const DataModel::CDynamicObjectContext context;
        objects.AddObject("path", DataModel::CreateDynamicObject(context, &path, false), 1);
        objects.AddObject("name", DataModel::CreateDynamicObject(context, &name, false), 1);
        objects.AddObject("root", DataModel::CreateDynamicObject(context, &root, false), 1);
    }
    ~CFileSelectMenu() { std::filesystem::remove_all(folder); }

    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmor-file-select-" + std::to_string(::getpid()));
    // The objects outlive the builder connected to them.
    DataModel::Objects::CCaptureString path;
    DataModel::Objects::CCaptureString name;
    DataModel::Objects::CCaptureParam root;
    GUI::CMenu menu{"Presets"};
    GUI::Widgets::CDirectoryMenuBuilder builder{menu};
    // The dictionary is given the log's address, so the log is declared first and destroyed last.
    CoreUtilities::CMemMessageLog log;
    AppEngine::CAppObjectsDictionary objects{&log};
};

TEST(WidgetCellValuesTest, FileSelectMenuConnectAndRefreshCommands)
{
    CFileSelectMenu f;
    EXPECT_EQ(CreateDirectoryMenuConnect(f.objects, f.builder, EDirectoryMenuObject::kFileName, nullptr), nullptr)
        << "no attribute, no command";
    auto path = CreateDirectoryMenuConnect(f.objects, f.builder, EDirectoryMenuObject::kFilePath, "path");
    auto name = CreateDirectoryMenuConnect(f.objects, f.builder, EDirectoryMenuObject::kFileName, "name");
    auto root = CreateDirectoryMenuConnect(f.objects, f.builder, EDirectoryMenuObject::kRootPathIndex, "root");
    // Creating a command never fails for a bad name; executing it does. "name" is found but is a
    // string, "nothing" is not found, and the two failures account for the two log messages.
    auto wrong = CreateDirectoryMenuConnect(f.objects, f.builder, EDirectoryMenuObject::kRootPathIndex, "name");
    auto missing = CreateDirectoryMenuConnect(f.objects, f.builder, EDirectoryMenuObject::kFilePath, "nothing");
    EXPECT_TRUE(path->Execute());
    EXPECT_TRUE(name->Execute());
    EXPECT_TRUE(root->Execute());
    EXPECT_FALSE(wrong->Execute()) << "a string is no parameter";
    EXPECT_FALSE(missing->Execute());
    EXPECT_EQ(f.log.GetMessageCount(), 2);

    // The refresh command scans; a choice then reaches every connected object.
    auto refresh = CreateDirectoryMenuRefresh(f.builder);
    refresh->Execute();
    ASSERT_EQ(f.builder.GetEntries().size(), 2u);
    // Entries are in name order: Crunch is 0 and Lead is 1. Once Clean is added, Lead moves to 2
    // and the selection moves with it.
    f.builder.SelectFile(1);
    EXPECT_EQ(std::string(f.path.GetValue()), (f.folder / "Lead.preset").string());
    EXPECT_STREQ(f.name.GetValue(), "Lead");
    EXPECT_EQ(f.root.GetValue(), 0.0);
    // A file added meanwhile appears after the next refresh.
    std::ofstream(f.folder / "Clean.preset") << "x";
    refresh->Execute();
    EXPECT_EQ(f.builder.GetEntries().size(), 3u);
    EXPECT_EQ(f.builder.GetCurrentIndex(), 2) << "the selection follows its file";
}

} // namespace
} // namespace Velmor::AppEngine
