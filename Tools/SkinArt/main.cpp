// kordrax-skin-art: draws the pictures of the product's skin into a folder, as the bundle's build
// does for its data folder.
#include "SkinArt.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: kordrax-skin-art FOLDER\n");
        return 2;
    }
    std::error_code ignored;
    std::filesystem::create_directories(argv[1], ignored);
    std::string error;
    if (!Velmor::Tools::SkinArt::WriteAll(argv[1], error))
    {
        std::fprintf(stderr, "kordrax-skin-art: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
