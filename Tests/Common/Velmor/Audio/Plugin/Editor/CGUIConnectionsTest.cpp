/*
 * Checks the record that carries connections to a plug-in GUI: a long format name is cut, copying
 * from another record takes over pointers, options and name, and copying from null puts the
 * defaults back. The tests write through Edit() or SetFormatName() and read through the getters.
 */
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::Audio::Plugin
{
namespace
{

TEST(CGUIConnections, FormatNameIsCutToItsField)
{
    CGUIConnections record;
    EXPECT_STREQ(record.GetFormatName(), "");
    const std::string longName(300, 'x');
    record.SetFormatName(longName.c_str());
    // Of the 300 characters the first 255 stay, so the cut drops the end of the name and reports
    // nothing.
    EXPECT_EQ(std::string(record.GetFormatName()), longName.substr(0, 255));
    record.SetFormatName(nullptr);
    EXPECT_STREQ(record.GetFormatName(), "");
}

TEST(CGUIConnections, CopyTakesEveryFieldAndNullResets)
{
    CGUIConnections source;
    int anything = 0;
    auto& fields = source.Edit();
    // The address of an int serves as a non-null pointer that is compared but never called
    // through; no such object exists behind it.
    fields.inputParams = reinterpret_cast<IPluginGUIConnections::IParams*>(&anything);
    fields.presetsManager = reinterpret_cast<IPresetsManager*>(&anything);
    fields.customPropertyInitFactory = reinterpret_cast<DataModel::Objects::ICustomPropertyInitFactory*>(&anything);
    fields.options.undoHistoryDepth = 7;
    fields.options.programChangesAppliedByEditor = true;
    source.SetFormatName("VST3");

    CGUIConnections copy;
    copy.CopyFrom(&source);
    EXPECT_EQ(static_cast<void*>(copy.GetInputParams()), static_cast<void*>(&anything));
    EXPECT_EQ(static_cast<void*>(copy.GetPresetsManager()), static_cast<void*>(&anything));
    EXPECT_EQ(static_cast<void*>(copy.GetCustomPropertyInitFactory()), static_cast<void*>(&anything));
    EXPECT_EQ(copy.GetOptions().undoHistoryDepth, 7);
    EXPECT_TRUE(copy.GetOptions().programChangesAppliedByEditor);
    EXPECT_STREQ(copy.GetFormatName(), "VST3");

    // Resets the options as well as the pointers: the depth goes from 7 back to 128 and
    // programChangesAppliedByEditor from true to false.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.GetInputParams(), nullptr);
    EXPECT_EQ(copy.GetPresetsManager(), nullptr);
    EXPECT_STREQ(copy.GetFormatName(), "");
    const CAudioPluginOptions options = copy.GetOptions();
    EXPECT_TRUE(options.stateSavingEnabled);
    EXPECT_EQ(options.undoHistoryDepth, 128);
    EXPECT_TRUE(options.skinChoiceOffered);
    EXPECT_EQ(options.startPresetMode, 2);
    EXPECT_TRUE(options.spareFlag1);
    EXPECT_FALSE(options.spareFlag2);
    EXPECT_TRUE(options.spareFlag3);
    EXPECT_FALSE(options.customPropertiesRefreshedByEditor);
    EXPECT_FALSE(options.programChangesAppliedByEditor);
}

} // namespace
} // namespace Velmor::Audio::Plugin
