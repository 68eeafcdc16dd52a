#pragma once

namespace Velmor::System
{
// The current user's standard folders. Each answer is a new[] text the caller releases with
// delete[], or null when the system names none.

/** The user's home folder. */
char* GetUserHomePath();
/** The user's documents folder. */
char* GetUserDocumentsPath();
/** The folder where the user's preferences are kept. */
char* GetUserPreferencesPath();
} // namespace Velmor::System
