// kordrax-presets: makes the factory presets from their table through the product's bundle, and
// measures them.
//   kordrax-presets write   --host VST3-RENDER --plugin BUNDLE --table TABLE --out FOLDER
//   kordrax-presets figures --host VST3-RENDER --plugin BUNDLE --table TABLE --presets FOLDER --out FILE.md
//   kordrax-presets parameters --host VST3-RENDER --plugin BUNDLE --out FILE.md   (the manual's table)
// The render host runs with HOME in a folder of its own, so no user folder of the builder changes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ParameterTable.h"
#include "PresetFigures.h"

namespace
{

namespace fs = std::filesystem;
using namespace Kordrax::Presets;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "kordrax-presets: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail(
            "usage: kordrax-presets write|figures|parameters --host H --plugin B [--table T] [--presets P] --out O");
    const std::string command = argv[1];
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    if (command != "write" && command != "figures" && command != "parameters")
        return Fail("unknown command " + command);
    for (const char* needed : {"--host", "--plugin", "--out"})
        if (options[needed].empty())
            return Fail(std::string("missing ") + needed);
    if (command != "parameters" && options["--table"].empty())
        return Fail("missing --table");
    if (command == "figures" && options["--presets"].empty())
        return Fail("missing --presets");

    const STable table = command == "parameters" ? STable{} : ReadTable(options["--table"]);
    if (!table.error.empty())
        return Fail(options["--table"] + ": " + table.error);

    char pattern[] = "/tmp/kordrax-presets-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return Fail("cannot make a work folder");
    const std::string work = pattern;
    setenv("HOME", work.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME"); // or the settings would still be the builder's
    const CRenderHost host(options["--host"], options["--plugin"], work);
    std::string error;
    int result = 0;
    if (command == "parameters")
    {
        std::string listing;
        if (!host.ListParameters(listing, error))
            result = Fail(error);
        else
        {
            std::ofstream out(options["--out"], std::ios::trunc);
            out << ParameterTable(listing);
            if (!out)
                result = Fail("cannot write " + options["--out"]);
        }
    }
    else if (command == "write")
    {
        for (const SPreset& preset : table.presets)
            if (!host.WritePreset(preset, options["--out"], error))
            {
                result = Fail(error);
                break;
            }
    }
    else
    {
        std::vector<SFigures> figures;
        for (const SPreset& preset : table.presets)
        {
            SFigures f;
            if (!host.Measure(PresetPath(options["--presets"], preset), f, error))
            {
                result = Fail(error);
                break;
            }
            for (const std::string& fault : Faults(preset, f))
                std::fprintf(stderr, "kordrax-presets: %s: %s\n", preset.name.c_str(), fault.c_str());
            figures.push_back(f);
        }
        if (result == 0)
        {
            std::ofstream out(options["--out"], std::ios::trunc);
            out << FiguresTable(table.presets, figures);
            if (!out)
                result = Fail("cannot write " + options["--out"]);
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return result;
}
