// The bundle's "Legal" folder against what the bundle links: every shared library the loader
// resolves for it comes from a Debian package whose copyright text is there and in the index.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace
{

namespace fs = std::filesystem;

const fs::path kBundle = KORDRAX_BUNDLE;
const fs::path kLegal = kBundle / "Contents/Resources/Kordrax data/Legal";

std::string Output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    if (pipe != nullptr)
        pclose(pipe);
    return out;
}

TEST(KordraxLegalTest, EveryLinkedLibrarysPackageHasItsTextInTheLegalFolder)
{
    std::ifstream indexFile(kLegal / "index.txt");
    std::ostringstream index;
    index << indexFile.rdbuf();
    ASSERT_FALSE(index.str().empty());
    EXPECT_TRUE(fs::file_size(kLegal / "Kordrax.txt") > 0);

    // The resolved files, as the loader finds them for the module.
    std::set<std::string> libraries;
    std::istringstream ldd(Output("ldd '" + (kBundle / "Contents/x86_64-linux/Kordrax.so").string() + "'"));
    for (std::string line; std::getline(ldd, line);)
    {
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
        const auto arrow = line.find("=> /");
        const auto first = line.find_first_not_of(" \t");
        std::string path = arrow != std::string::npos ? line.substr(arrow + 3)
                           : first != std::string::npos && line[first] == '/' ? line.substr(first)
                                                                               : "";
        path = path.substr(0, path.find(' '));
        if (!path.empty())
            libraries.insert(fs::canonical(path).string());
    }
    ASSERT_FALSE(libraries.empty());

    // dpkg knows a library by its path before or after the merge of /lib into /usr/lib.
    std::string names;
    for (const std::string& library : libraries)
    {
        names += " '" + library + "'";
        if (library.rfind("/usr/lib/", 0) == 0)
            names += " '" + library.substr(4) + "'";
    }
    std::map<std::string, std::string> owners;
    std::istringstream found(Output("dpkg -S" + names + " 2>/dev/null"));
    for (std::string line; std::getline(found, line);)
    {
        const auto colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        std::string path = line.substr(colon + 2);
        if (path.rfind("/lib", 0) == 0 && libraries.count("/usr" + path) != 0)
            path = "/usr" + path;
        owners[path] = line.substr(0, line.find_first_of(":,"));
    }
    for (const std::string& library : libraries)
    {
        SCOPED_TRACE(library);
        const auto owner = owners.find(library);
        ASSERT_NE(owner, owners.end()) << "no Debian package provides it";
        const fs::path text = kLegal / (owner->second + ".txt");
        EXPECT_TRUE(fs::is_regular_file(text) && fs::file_size(text) > 0) << text;
        EXPECT_NE(index.str().find(" " + owner->second + ".txt"), std::string::npos) << owner->second;
    }
}

} // namespace
