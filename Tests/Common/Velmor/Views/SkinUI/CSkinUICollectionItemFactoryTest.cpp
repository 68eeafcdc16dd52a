#include "SkinUITestSupport.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/CSkinUICollectionItemFactory.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/Runtime/IDynamicObject.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

/** A collection C of items with a parameter each and, in a row of the skin, one parameter text per
    item of C through FOREACH F. */
std::string ForEachSkin(int count, const char* content)
{
    return "<SKIN><COLLECTION id='C' count='" + std::to_string(count) +
           "'><PARAM id='$item_id$.v' max='10'/></COLLECTION><ROW><FOREACH id='F' collection_id='C'>" + content +
           "</FOREACH></ROW></SKIN>";
}

template <class I = DataModel::ICollection>
I* Collection(CSkinHost& host, const char* id)
{
    Runtime::IDynamicObject* object = host.mSkinUI.mModel.GetObjects().GetObject(id);
    return object != nullptr ? Runtime::QueryInterfaceAs<I>(*object) : nullptr;
}

// Every item of F builds its own copy of the content, in place in the row: the widgets follow the
// count of C as it grows and shrinks.
TEST(SkinUICollectionItemFactory, ForEachBuildsOneCopyPerItem)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString(ForEachSkin(3, "<PARAM_TEXT param_id='$C_item_id$.v'/>").c_str(),
                                             nullptr))
        << host.Log();
    DataModel::ICollection* source = Collection(host, "C");
    DataModel::IConstCollection* each = Collection<DataModel::IConstCollection>(host, "F");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(each, nullptr);
    const int before = host.mLight.GetChildCount() - each->GetCount();
    EXPECT_EQ(each->GetCount(), 3);
    EXPECT_EQ(host.mLight.GetChildCount() - before, 3);
    for (const int count : {5, 2, 0, 4})
    {
        SCOPED_TRACE(count);
        source->SetCount(count);
        EXPECT_EQ(each->GetCount(), count);
        EXPECT_EQ(host.mLight.GetChildCount() - before, count);
        for (int i = 0; i < count; ++i)
            EXPECT_NE(each->GetItem(i), nullptr);
    }
}

// An item whose content logs an error keeps the loading report of its own build, naming what
// failed; an item that builds cleanly keeps none.
TEST(SkinUICollectionItemFactory, ItemThatLogsAnErrorKeepsItsReport)
{
    const struct
    {
        const char* content;
        const char* report; // null: none
    } cases[] = {
        {"<PARAM_TEXT param_id='$C_item_id$.v'/>", nullptr},
        {"<PARAM_TEXT param_id='$C_item_id$.v'/><PARAM_TEXT param_id='nowhere'/>", "nowhere"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        CSkinHost host(EHost::LightOnly);
        (void)host.mFactory.LoadFromString(ForEachSkin(2, c.content).c_str(), nullptr);
        auto* each = Collection<DataModel::IConstCollection>(host, "F");
        ASSERT_NE(each, nullptr);
        ASSERT_EQ(each->GetCount(), 2);
        for (int i = 0; i < 2; ++i)
        {
            auto* item = dynamic_cast<CSkinUICollectionItem*>(each->GetItem(i));
            ASSERT_NE(item, nullptr);
            if (c.report == nullptr)
                EXPECT_EQ(item->GetReport(), "");
            else
                EXPECT_NE(item->GetReport().find(c.report), std::string::npos) << item->GetReport();
        }
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
