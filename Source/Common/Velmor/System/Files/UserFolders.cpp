/*
 * Forwards each folder query to the platform layer and hands its pointer to the caller unchanged,
 * null included, without copying.
 */
#include "Velmor/System/Files/UserFolders.h"

#include "Platform/UserFolders/UserFolders.h"

namespace Velmor::System
{
char* GetUserHomePath()
{
    return Platform::UserFolders::GetUserHomePath();
}

char* GetUserDocumentsPath()
{
    return Platform::UserFolders::GetUserDocumentsPath();
}

char* GetUserPreferencesPath()
{
    return Platform::UserFolders::GetUserPreferencesPath();
}
} // namespace Velmor::System
