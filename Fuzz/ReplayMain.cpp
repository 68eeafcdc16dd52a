// Runs one harness over every file of the folders (or files) named on the command line, so that
// the committed corpora and reproducers replay in the normal sanitizer build without libFuzzer.
//   VelmorFuzzReplay <harness> <folder or file>...
#include "Support/FuzzHarness.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
std::map<std::string, Velmor::Fuzz::HarnessFunction>& Harnesses()
{
    static std::map<std::string, Velmor::Fuzz::HarnessFunction> harnesses;
    return harnesses;
}

std::vector<std::filesystem::path> ListInputs(const std::filesystem::path& path)
{
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_regular_file(path))
        inputs.push_back(path);
    else if (std::filesystem::is_directory(path))
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}
} // namespace

bool Velmor::Fuzz::RegisterHarness(const char* name, HarnessFunction function)
{
    return Harnesses().emplace(name, function).second;
}

int main(int argc, char** argv)
{
    if (argc < 2 || Harnesses().count(argv[1]) == 0)
    {
        std::fprintf(stderr, "usage: %s <harness> <folder or file>...\nharnesses:", argv[0]);
        for (const auto& [name, function] : Harnesses())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const Velmor::Fuzz::HarnessFunction harness = Harnesses()[argv[1]];
    int count = 0;
    for (int i = 2; i < argc; ++i)
        for (const auto& input : ListInputs(argv[i]))
        {
            std::ifstream file(input, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // An exact-size copy, so that the address sanitizer sees any read past the input.
            auto* data = new std::uint8_t[bytes.size()];
            std::copy(bytes.begin(), bytes.end(), data);
            std::fprintf(stderr, "%s\n", input.c_str());
            harness(data, bytes.size());
            delete[] data;
            ++count;
        }
    std::printf("%s: %d inputs replayed\n", argv[1], count);
    return count > 0 ? 0 : 1;
}
