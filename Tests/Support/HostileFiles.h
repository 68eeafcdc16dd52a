#pragma once

// Files a downloaded preset pack or skin can carry in a few bytes of a tar archive (a named pipe,
// links to devices, sparse files of gigabytes, a folder where a file is named), made beside their
// twins in a test's temporary folder, and a runner that bounds the time and memory of a part so
// that a reader which blocks or reads without end fails the test instead of hanging it.
#include "Support/AllocationCounter.h"
#include "Support/ProcessThreads.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velmor::Testing
{

enum class EHostileFile
{
    NamedPipe,
    LinkToDevZero,
    Sparse2GiB,
    Sparse8GiB,
    Folder,
    Device, // a link to /dev/urandom: endless bytes that never repeat
};

inline const char* HostileFileName(EHostileFile kind)
{
    switch (kind)
    {
    case EHostileFile::NamedPipe: return "named pipe";
    case EHostileFile::LinkToDevZero: return "link to /dev/zero";
    case EHostileFile::Sparse2GiB: return "sparse 2 GiB file";
    case EHostileFile::Sparse8GiB: return "sparse 8 GiB file";
    case EHostileFile::Folder: return "folder";
    case EHostileFile::Device: return "link to a device";
    }
    return "?";
}

inline constexpr EHostileFile kHostileFiles[] = {EHostileFile::NamedPipe, EHostileFile::LinkToDevZero,
                                                 EHostileFile::Sparse2GiB, EHostileFile::Sparse8GiB,
                                                 EHostileFile::Folder,     EHostileFile::Device};

/** Makes the hostile file at path (which must not exist); a sparse file starts with the bytes
    given, so its first kilobytes look like the real thing. False when it cannot be made. */
inline bool MakeHostileFile(EHostileFile kind, const std::string& path, const std::string& start = {})
{
    switch (kind)
    {
    case EHostileFile::NamedPipe: return ::mkfifo(path.c_str(), 0644) == 0;
    case EHostileFile::LinkToDevZero: return ::symlink("/dev/zero", path.c_str()) == 0;
    case EHostileFile::Device: return ::symlink("/dev/urandom", path.c_str()) == 0;
    case EHostileFile::Folder: return ::mkdir(path.c_str(), 0755) == 0;
    case EHostileFile::Sparse2GiB:
    case EHostileFile::Sparse8GiB:
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const off_t size = off_t(kind == EHostileFile::Sparse2GiB ? 2 : 8) << 30;
        bool ok = start.empty() || ::write(fd, start.data(), start.size()) == static_cast<ssize_t>(start.size());
        ok = ::ftruncate(fd, size) == 0 && ok;
        return ::close(fd) == 0 && ok;
    }
    }
    return false;
}

struct SBoundedRun
{
    bool finished = false;            // false: killed at the time limit
    bool exited = false;              // false: the part crashed or aborted
    int result = -1;                  // what the part answered
    std::int64_t allocatedBytes = -1; // what it asked of operator new on its thread
    double seconds = 0;
};

/** Runs the part in a child process and waits at most the limit for it; a part that hangs is
    killed. The part's answer and the bytes it allocated come back through a pipe. */
inline SBoundedRun RunBounded(std::chrono::milliseconds limit, const std::function<int()>& part)
{
    SBoundedRun run;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return run;
    // A child forked while another thread holds a lock of the sanitizers' allocator or of a
    // library (a font map's set-up thread ending) waits on it for ever: the short-lived threads
    // of what ran before go first, for a while.
    for (int i = 0; i < 10000 && CountThreads() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        CAllocationCounter counter;
        const std::int64_t answer[2] = {part(), counter.GetBytes()};
        (void)!::write(channel[1], answer, sizeof answer);
        ::_exit(0);
    }
    ::close(channel[1]);
    if (child < 0)
    {
        ::close(channel[0]);
        return run;
    }
    std::int64_t answer[2] = {-1, -1};
    std::size_t got = 0;
    bool ended = false; // the child closed its end: it wrote its answer or died
    for (;;)
    {
        const auto left = limit - std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start);
        pollfd wait{channel[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) == 0)
            break; // out of time
        const ssize_t n = ::read(channel[0], reinterpret_cast<char*>(answer) + got, sizeof answer - got);
        if (n <= 0)
        {
            ended = true;
            break;
        }
        got += static_cast<std::size_t>(n);
        if (got == sizeof answer)
        {
            ended = true;
            break;
        }
    }
    ::close(channel[0]);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    if (!ended)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return run;
    }
    ::waitpid(child, &status, 0);
    run.finished = true;
    run.exited = got == sizeof answer && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (run.exited)
    {
        run.result = static_cast<int>(answer[0]);
        run.allocatedBytes = answer[1];
    }
    return run;
}

/** The same on a thread of this process, for parts that need its state (a plug-in's process-wide
    threads and caches, which a child process would not have). A part that outlives the limit
    cannot be stopped: the test program then ends at once with a failure rather than hang. */
inline SBoundedRun RunOnThreadWithin(std::chrono::milliseconds limit, const std::function<int()>& part,
                                     const char* what)
{
    SBoundedRun run;
    std::packaged_task<std::pair<int, std::int64_t>()> task([&part] {
        CAllocationCounter counter;
        const int result = part();
        return std::pair<int, std::int64_t>(result, counter.GetBytes());
    });
    std::future<std::pair<int, std::int64_t>> done = task.get_future();
    const auto start = std::chrono::steady_clock::now();
    std::thread thread(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready)
    {
        std::fprintf(stderr, "%s: still running after %lld ms; the test program stops here\n", what,
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    thread.join();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto answer = done.get();
    run.finished = run.exited = true;
    run.result = answer.first;
    run.allocatedBytes = answer.second;
    return run;
}

} // namespace Velmor::Testing
