#include "Velmor/System/Files/UserFolders.h"

#include "Platform/UserFolders/UserFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(UserFolders, ComeFromTheUsersHomeFolder)
{
    Velmor::Platform::UserFolders::SetHomeFolderForTesting("/home/someone");
    const std::unique_ptr<char[]> documents(Velmor::System::GetUserDocumentsPath());
    const std::unique_ptr<char[]> preferences(Velmor::System::GetUserPreferencesPath());
    Velmor::Platform::UserFolders::SetHomeFolderForTesting(nullptr);
    ASSERT_NE(documents, nullptr);
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(std::string(documents.get()), "/home/someone/Documents");
    EXPECT_EQ(std::string(preferences.get()), "/home/someone/.config");
}
