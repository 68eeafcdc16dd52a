/*
 * Runs the PCAnalyze action from model text over small preset files in a temporary folder and
 * checks what it publishes: the stored analysis, the accuracy, the results text, the collections
 * and the current file. SetUp writes the presets; a test passes extra action attributes to
 * Model(), loads the text, executes the action and reads the objects back by id. The files come
 * either from root_path with wildcards or from the F collection, whose paths are filled after
 * loading and before Execute. The last test names files outside the permitted folder and checks
 * the refusals in the log.
 */
#include "../ModelFileFixture.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/AppEngine/ModelActions/CPCADataPropertyValue.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"

#include <fstream>

namespace Velmor::AppEngine::ModelActions
{
namespace
{

using DataModel::ICaptureParam;
using DataModel::ICaptureString;

class PCAnalyzeTest : public Testing::CModelFileTest
{
protected:
    // Four well-formed presets, one in a subfolder and one without c, stand beside a text file
    // with valid preset markup and an XML file cut off inside a tag. The text file can thus be
    // told apart only by its extension, and the broken one only by failing to parse.
    void SetUp() override
    {
        std::filesystem::create_directories(mFolder / "presets/more");
        std::ofstream(mFolder / "presets/one.xml") << "<Preset><p a='1' b='9' c='5'/></Preset>";
        std::ofstream(mFolder / "presets/two.xml") << "<Preset><p a='3' b='7' c='8'/></Preset>";
        std::ofstream(mFolder / "presets/more/three.xml") << "<Preset><p a='9' b='1'/></Preset>";
        std::ofstream(mFolder / "presets/four.xml") << "<Preset><p a='6' b='4' c='9'/></Preset>";
        std::ofstream(mFolder / "presets/notes.txt") << "<Preset><p a='5' b='5' c='5'/></Preset>";
        std::ofstream(mFolder / "presets/broken.xml") << "<Preset><p a='5'";
    }
    // The extra text is spliced in before the closing "/>" of the ACTION, so it must hold whole
    // attributes. param_ids and param_paths are parallel lists: a is read from p/a, b from p/b and
    // c from p/c. An id with $item_id$ is a template; the tests find its copies under ids such as
    // R[0].name.
    std::string Model(const std::string& extra)
    {
        return "<PROPERTY id='pca'/><PARAM id='a' max='10'/><PARAM id='b' max='10'/><PARAM id='c' max='10' "
               "default='2'/>"
               "<PARAM id='accuracy' max='100'/><STRING id='results'/><STRING id='current'/>"
               "<COLLECTION id='R'><STRING id='$item_id$.name'/><PARAM id='$item_id$.x' max='1'/>"
               "<PARAM id='$item_id$.y' max='1'/></COLLECTION>"
               "<COLLECTION id='F'><STRING id='$item_id$.path'/></COLLECTION>"
               "<ACTION type='PCAnalyze' id='analyze' property_id='pca' param_ids='a;b;c' "
               "param_paths='p/a;p/b;p/c' accuracy_param_id='accuracy' results_string_id='results' "
               "results_collection_id='R' current_file_path_string_id='current' " +
               extra + "/>";
    }
    // The property holds a general value, so the analysis is asked for by its class id. The
    // static_cast relies on QueryInterface answering a pointer to exactly the type that the id
    // stands for.
    const CPCADataPropertyValue* Stored()
    {
        const auto& value = Find<DataModel::ICaptureCustomProperty>("pca")->GetValue();
        return static_cast<const CPCADataPropertyValue*>(value.QueryInterface(CPCADataPropertyValue::ClassId));
    }
    // Joins the names in collection order, so items one and three give "one three" and an empty
    // collection gives "". Each item must have its name string, as the pointer is used unchecked.
    std::string Names()
    {
        std::string names;
        const int count = Find<DataModel::ICollection>("R")->GetCount();
        for (int i = 0; i < count; ++i)
            names += (names.empty() ? "" : " ") +
                     std::string(Find<ICaptureString>("R[" + std::to_string(i) + "].name")->GetValue());
        return names;
    }
};

TEST_F(PCAnalyzeTest, FilesBelowTheRootsAreAnalysedAndPublished)
{
    ASSERT_TRUE(Load(Model("root_path='" + mFolder.Path() + "/presets' wildcards='*.xml'"))) << Log();
    Find<DataModel::Objects::IConstAction>("analyze")->Execute();
    const CPCADataPropertyValue* stored = Stored();
    ASSERT_NE(stored, nullptr);
    // The broken file and the text file are left out; a missing attribute takes the default.
    EXPECT_EQ(stored->GetModel().GetRowCount(), 4);
    EXPECT_EQ(stored->GetModel().GetColumnCount(), 3);
    // Names are looked up one by one, which leaves the order of the files in the collection open.
    for (const char* name : {"one", "two", "three", "four"})
        EXPECT_NE(Names().find(name), std::string::npos) << Names();
    EXPECT_EQ(Find<DataModel::ICollection>("R")->GetCount(), 4);
    // Positions are normalized to [0, 1] on both axes, and one file sits at each end.
    double low = 1, high = 0;
    for (int i = 0; i < 4; ++i)
    {
        const double x = Find<ICaptureParam>("R[" + std::to_string(i) + "].x")->GetValue();
        low = std::min(low, x);
        high = std::max(high, x);
    }
    // Compared exactly: the smallest x must be 0 itself and the largest 1 itself, with no rounding
    // left over.
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 1.0);
    // Two components are asked for, one for each axis. The accuracy parameter shows the same share
    // as a percentage, so a share of 0.9 would read 90.
    const double explained = stored->GetModel().GetExplainedVariance(2);
    EXPECT_GT(explained, 0.5);
    EXPECT_NEAR(Find<ICaptureParam>("accuracy")->GetValue(), 100 * explained, 1e-9);
    const std::string results = Find<ICaptureString>("results")->GetValue();
    // One newline for each analysed file, hence 4; a coordinate of zero appears with twenty
    // decimals between semicolons.
    EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 4);
    EXPECT_NE(results.find(";0.00000000000000000000;"), std::string::npos) << results;
    const std::string current = Find<ICaptureString>("current")->GetValue();
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(current.rfind(mFolder.Path() + "/presets/", 0), 0u) << current;
}

TEST_F(PCAnalyzeTest, AFilesCollectionNamesTheFilesAndIsKept)
{
    ASSERT_TRUE(Load(Model("io_files_collection_id='F' root_path='" + mFolder.Path() + "/presets'"))) << Log();
    auto& files = *Find<DataModel::ICollection>("F");
    ASSERT_TRUE(files.SetCount(3));
    // The missing file stands in the middle, so dropping it has to move more/three.xml from F[2]
    // to F[1].
    const char* paths[] = {"one.xml", "missing.xml", "more/three.xml"};
    for (int i = 0; i < 3; ++i)
        Find<ICaptureString>("F[" + std::to_string(i) + "].path")->SetValue(paths[i]);
    Find<DataModel::Objects::IConstAction>("analyze")->Execute();
    EXPECT_EQ(Stored()->GetModel().GetRowCount(), 2);
    EXPECT_EQ(Names(), "one three");
    // The collection keeps only the files that were read.
    EXPECT_EQ(files.GetCount(), 2);
    EXPECT_STREQ(Find<ICaptureString>("F[1].path")->GetValue(), "more/three.xml");
}

/** Files named outside the package and user data folders, directly, by "..", or through a link or
    a root that leaves them, are not read, and each is logged once; the files inside still are. */
TEST_F(PCAnalyzeTest, ReadsOnlyInsideTheAllowedFolders)
{
    Velmor::Testing::CTemporaryFolder outside;
    std::ofstream(outside / "secret.xml") << "<Preset><p a='2' b='2' c='2'/></Preset>";
    std::filesystem::create_symlink(outside / "secret.xml", mFolder / "presets/leak.xml");
    const std::string outsideName = std::filesystem::path(outside.Path()).filename().string();
    ASSERT_TRUE(Load(Model("io_files_collection_id='F' root_path='" + mFolder.Path() + "/presets'"))) << Log();
    auto& files = *Find<DataModel::ICollection>("F");
    // The climb starts in presets: the first ".." reaches mFolder and the second its parent. The
    // path therefore hits the file only while both temporary folders have the same parent.
    const std::string paths[] = {outside / "secret.xml", "../../" + outsideName + "/secret.xml", "leak.xml", "one.xml"};
    ASSERT_TRUE(files.SetCount(4));
    for (int i = 0; i < 4; ++i)
        Find<ICaptureString>("F[" + std::to_string(i) + "].path")->SetValue(paths[i].c_str());
    auto& analyze = *Find<DataModel::Objects::IConstAction>("analyze");
    analyze.Execute();
    EXPECT_EQ(Names(), "one");
    // The warning is expected to carry the path joined from root and item, and for the link its
    // own path, not that of its target.
    for (const std::string& refused :
         {paths[0], mFolder / "presets/../../" + outsideName + "/secret.xml", mFolder / "presets/leak.xml"})
    {
        const std::string warning = "Warning: PCAnalyze refused '" + refused + "'";
        EXPECT_NE(Log().find(warning), std::string::npos) << Log();
    }

    // A root outside lists nothing; the whole folder is refused once.
    model.Clear();
    // Emptied so that the refusals of the first half can't be counted with those below.
    log.Clear();
    ASSERT_TRUE(Load(Model("root_path='" + outside.Path() + "'"))) << Log();
    Find<DataModel::Objects::IConstAction>("analyze")->Execute();
    Find<DataModel::Objects::IConstAction>("analyze")->Execute();
    const std::string warning = "Warning: PCAnalyze refused '" + outside.Path() + "'";
    ASSERT_NE(Log().find(warning), std::string::npos) << Log();
    // The search resumes one character past the first hit, so a warning from the second Execute
    // would be found here.
    EXPECT_EQ(Log().find(warning, Log().find(warning) + 1), std::string::npos) << Log();
}

} // namespace
} // namespace Velmor::AppEngine::ModelActions
