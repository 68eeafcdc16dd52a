/*
 * Checks when a slot builds, reuses and drops the generic editor it shows for a plug-in. The slot
 * asks a recording factory for editors, and each editor reports its skin file and its destruction
 * back to that factory. The tests then compare the counts and skin paths the factory has gathered.
 * The factory has to outlive the slot, since an editor still held when the slot goes away writes
 * to it from its destructor.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CSlotPluginEditor.h"
#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"
#include "Velmor/Core/Events/CEventProvider.h"

#include "Common/Velmor/Audio/PluginHost/FakeHostedPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost
{
namespace
{

// Does nothing and succeeds; the tests need only its address, to tell one editor from another.
class CNullEditor final : public Plugin::IPluginEditor
{
public:
    Core::C2DSize GetSize() const override { return {}; }
    Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
    bool Open(void*) override { return true; }
    void Close() override {}
    bool SetScaleFactor(double) override { return true; }
    void Idle() override {}

private:
    Core::CEventProvider mSizeChanged;
};

/** Records what the slot asks of its generic editors. */
class CRecordingFactory final : public IGenericPluginEditorFactory
{
public:
    // Keeps its records in the factory and not in itself, so they can still be read after the slot
    // has destroyed the editor.
    class CEditor final : public IGenericPluginEditor
    {
    public:
        explicit CEditor(CRecordingFactory& factory) : mFactory(factory) {}
        ~CEditor() override { ++mFactory.released; }
        void SetSkinFile(const char* path) override { mFactory.skins.push_back(path); }
        Plugin::IPluginEditor& GetEditor() override { return mEditor; }

    private:
        CRecordingFactory& mFactory;
        CNullEditor mEditor;
    };

    // The plug-in is ignored: which plug-in an editor belongs to is for the slot to track, and the
    // count shows when it asked for a new one.
    std::unique_ptr<IGenericPluginEditor> CreateGenericEditor(Plugin::IAudioPlugin&) override
    {
        ++created;
        return std::make_unique<CEditor>(*this);
    }

    int created = 0;
    int released = 0;
    std::vector<std::string> skins;
};

TEST(CSlotPluginEditorTest, TwoRequestsBuildOneGenericEditor)
{
    CRecordingFactory factory;
    Testing::CFakePlugin plugin("Plain", {"A"});
    CSlotPluginEditor slot(&factory);
    Plugin::IPluginEditor* first = slot.GetEditor(&plugin, "/skins/generic.xml");
    Plugin::IPluginEditor* second = slot.GetEditor(&plugin, "/skins/generic.xml");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(factory.created, 1);
    // The skin is set on every request, also when the editor is reused, hence two equal entries
    // for one editor.
    EXPECT_EQ(factory.skins, (std::vector<std::string>{"/skins/generic.xml", "/skins/generic.xml"}));
    // Release destroys the editor at once, while the slot itself lives on.
    slot.Release();
    EXPECT_EQ(factory.released, 1);
}

// What a request is given; a false flag passes a null pointer in place of the plug-in or the
// factory.
struct SNoEditorCase
{
    const char* name;
    bool plugin;
    const char* skin;
    bool factory;
};

class CSlotPluginEditorNoneTest : public ::testing::TestWithParam<SNoEditorCase>
{
};

TEST_P(CSlotPluginEditorNoneTest, AnswersNoEditor)
{
    const SNoEditorCase& c = GetParam();
    CRecordingFactory factory;
    Testing::CFakePlugin plugin("Plain", {"A"});
    CSlotPluginEditor slot(c.factory ? &factory : nullptr);
    EXPECT_EQ(slot.GetEditor(c.plugin ? &plugin : nullptr, c.skin), nullptr);
    // The request is turned down before the factory is asked, so no editor is built and then
    // thrown away.
    EXPECT_EQ(factory.created, 0);
}

// Each row takes away exactly one of the three things a request needs, so no row can pass because
// of another lack.
INSTANTIATE_TEST_SUITE_P(Cases, CSlotPluginEditorNoneTest,
                         ::testing::Values(SNoEditorCase{"EmptySkinPath", true, "", true},
                                           SNoEditorCase{"NoPlugin", false, "/skins/generic.xml", true},
                                           SNoEditorCase{"NoFactory", true, "/skins/generic.xml", false}),
                         [](const ::testing::TestParamInfo<SNoEditorCase>& info) { return std::string(info.param.name); });

TEST(CSlotPluginEditorTest, AnotherPluginGetsAnEditorOfItsOwn)
{
    CRecordingFactory factory;
    Testing::CFakePlugin first("One", {"A"});
    Testing::CFakePlugin second("Two", {"B"});
    CSlotPluginEditor slot(&factory);
    (void)slot.GetEditor(&first, "/skins/generic.xml");
    (void)slot.GetEditor(&second, "/skins/generic.xml");
    EXPECT_EQ(factory.created, 2);
    // The slot holds one editor at a time: asking for the second plug-in's editor destroys the
    // first, so a pointer from the earlier request must not be used any more.
    EXPECT_EQ(factory.released, 1);
}

} // namespace
} // namespace Velmor::Audio::PluginHost
