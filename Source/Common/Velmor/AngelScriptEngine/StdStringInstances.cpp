// The std::string members the script engine's add-ons call on AngelScript's 4-byte aligned stack
// come from here when the linker meets this library first (see CMakeLists.txt).
#include <string>

template class std::basic_string<char>;
