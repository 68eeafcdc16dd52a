// Paths that skins, models and scripts name, through the one path policy of outside input: any
// text, relative or absolute, with "..", links in and out of the roots, dangling links and
// missing folders, checked and opened for reading and writing. A path the policy allows must
// resolve, without a link left in it, to a place inside a root it allows for that access (a write
// strictly inside the write root); what Open and OpenParent open must be there too. Nothing is
// created: files are opened without O_CREAT.
// Then the same path opened as a file from outside of some kind, beside a named pipe, a link to a
// device, a folder and a sparse file of a size from the input: what opens is a regular file inside
// the roots within its kind's bound, read whole when small, and nothing blocks.
#include "Support/CByteReader.h"
#include "Support/FuzzHarness.h"
#include "Velmor/System/Files/COutsideFile.h"
#include "Velmor/System/Files/CPathPolicy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Velmor;

namespace
{
namespace fs = std::filesystem;

// skin/ the base folder, data/ read, user/ write, outside/ none; links in and out of each.
struct SPolicyTree
{
    SPolicyTree()
    {
        root = fs::temp_directory_path() / ("velmor-fuzz-policy-" + std::to_string(::getpid()));
        std::error_code ignored;
        fs::remove_all(root, ignored);
        for (const char* folder : {"skin/sub", "data", "user/sub", "outside/deep"})
            fs::create_directories(root / folder, ignored);
        for (const char* file : {"skin/a.as", "data/d.txt", "user/u.txt", "outside/secret.txt"})
            std::ofstream(root / file) << "x";
        fs::create_directory_symlink(root / "outside", root / "user/out", ignored);
        fs::create_directory_symlink(root / "user/sub", root / "skin/in", ignored);
        fs::create_symlink(root / "outside/secret.txt", root / "data/leak.txt", ignored);
        fs::create_symlink(root / "outside/missing.txt", root / "user/dangling", ignored);
        fs::create_directory_symlink("..", root / "user/up", ignored);
        ::mkfifo((root / "skin/pipe.png").c_str(), 0644);
        fs::create_symlink("/dev/zero", root / "skin/zero.svg", ignored);
        fs::create_symlink("/dev/urandom", root / "data/random.preset", ignored);
        std::ofstream(root / "user/sparse.xml") << "<x/>";
        root = fs::canonical(root);
        policy.SetBaseFolder((root / "skin").string());
        policy.AddReadRoot((root / "data").string());
        policy.AddWriteRoot((root / "user").string());
    }
    ~SPolicyTree()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    System::CPathPolicy policy;
};

void PolicyExpect(bool condition, const char* what)
{
    if (!condition)
        Fuzz::Fail("PathPolicy", what);
}

bool Inside(const fs::path& path, const fs::path& root, bool allowEqual)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return allowEqual || p != path.end();
}

bool Allowed(const SPolicyTree& tree, const fs::path& path, System::CPathPolicy::EAccess access)
{
    if (access == System::CPathPolicy::EAccess::Write)
        return Inside(path, tree.root / "user", false);
    for (const char* folder : {"skin", "data", "user"})
        if (Inside(path, tree.root / folder, true))
            return true;
    return false;
}

// Resolving again changes nothing when no link is left in the path.
bool HasLink(const fs::path& path)
{
    std::error_code error;
    return fs::weakly_canonical(path, error) != path || error;
}

fs::path OpenedPath(int fd)
{
    char target[PATH_MAX] = {};
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return length > 0 ? fs::path(std::string(target, static_cast<std::size_t>(length))) : fs::path();
}
} // namespace

VELMOR_FUZZ_TARGET(PathPolicy)
{
    static SPolicyTree tree;
    Fuzz::CByteReader reader(data, size);
    const bool write = reader.Bool();
    const bool absolute = reader.Bool();
    const auto access = write ? System::CPathPolicy::EAccess::Write : System::CPathPolicy::EAccess::Read;
    std::string path = reader.Text(512);
    if (absolute)
        path = (tree.root / "skin").string() + "/" + path;

    std::string resolved;
    if (tree.policy.Check(path, access, resolved))
    {
        PolicyExpect(fs::path(resolved).is_absolute(), "an allowed path is not absolute");
        PolicyExpect(Allowed(tree, resolved, access), "an allowed path lies outside its roots");
        PolicyExpect(!HasLink(resolved), "an allowed path still passes through a link");
    }
    else
        PolicyExpect(resolved.empty(), "a refused path answers a resolved path");

    const int fd = tree.policy.Open(path, access, write ? O_WRONLY | O_NONBLOCK : O_RDONLY | O_NONBLOCK, resolved);
    // (the kind and size below come after the path, so the older seeds keep their meaning)
    if (fd >= 0)
    {
        PolicyExpect(Allowed(tree, OpenedPath(fd), access), "Open opened a file outside its roots");
        ::close(fd);
    }
    if (write)
    {
        std::string name;
        const int parent = tree.policy.OpenParent(path, name, resolved);
        if (parent >= 0)
        {
            const fs::path folder = OpenedPath(parent);
            PolicyExpect(Inside(folder, tree.root / "user", true), "OpenParent opened a folder outside the write root");
            PolicyExpect(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos,
                         "OpenParent answered a name that is not one entry");
            ::close(parent);
        }
    }

    const auto kind = static_cast<System::EOutsideFile>(reader.Byte() % 7);
    const std::int64_t bound = System::GetOutsideFileBound(kind);
    // Mostly around the bound: below it, at it, one past it, far past it.
    const std::int64_t sizes[] = {0, 4, bound - 1, bound, bound + 1, 2 * bound, std::int64_t(8) << 30};
    const std::int64_t sparseSize = sizes[reader.Byte() % std::size(sizes)];
    (void)!::truncate((tree.root / "user/sparse.xml").c_str(), static_cast<off_t>(sparseSize));
    for (const bool underPolicy : {true, false})
    {
        System::COutsideFile file = underPolicy ? System::COutsideFile::Open(tree.policy, path, kind)
                                                : System::COutsideFile::Open(path.c_str(), kind);
        if (!file.IsOpen())
        {
            PolicyExpect(!file.GetRefusal().empty(), "a refused outside file gives no reason");
            continue;
        }
        struct stat status = {};
        PolicyExpect(::fstat(file.GetDescriptor(), &status) == 0 && S_ISREG(status.st_mode),
                     "an outside file opened that is not a regular file");
        PolicyExpect(status.st_size <= bound && file.GetSize() == status.st_size,
                     "an outside file opened past its kind's bound");
        if (underPolicy)
            PolicyExpect(Allowed(tree, OpenedPath(file.GetDescriptor()), System::CPathPolicy::EAccess::Read),
                         "an outside file opened outside the roots");
        if (file.GetSize() <= 65536)
        {
            std::string bytes;
            PolicyExpect(file.ReadAll(bytes) && static_cast<std::int64_t>(bytes.size()) == file.GetSize(),
                         "a small outside file did not read whole");
        }
    }
    return 0;
}
