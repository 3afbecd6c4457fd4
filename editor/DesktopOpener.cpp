#include "editor/DesktopOpener.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;
#endif

namespace DesktopOpener
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// The desktop's opener as PATH finds it now, or an empty string.
std::string findOpener()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        if (folder.isEmpty())
            continue;
        const auto candidate = (folder + "/xdg-open").toStdString();
        if (::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Starts xdg-open with the target as its one argument and no shell in between, so nothing in a
// path (quotes, "$(...)", backticks) is ever read as a command. The opener is started from a
// short-lived intermediate process, so it belongs to no one here and leaves no zombie behind.
// True once the opener runs: every failure on the way (the intermediate's fork, the opener's
// exec) reports its error through a pipe that only a successful exec closes unwritten.
bool startOpener (const juce::String& target)
{
    const auto opener = findOpener();
    if (opener.empty() || target.isEmpty())
        return false;

    // Everything the child uses is ready before the fork: after it, only calls that are safe in
    // the copy of a multi-threaded process.
    std::string argument = target.toStdString();
    std::vector<char*> argv{const_cast<char*> (opener.c_str()), argument.data(), nullptr};

    int report[2];
    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const auto child = ::fork();
    if (child < 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return false;
    }

    if (child == 0)
    {
        ::setsid();
        const auto grandchild = ::fork();
        if (grandchild > 0)
            ::_exit (0);
        if (grandchild == 0)
            ::execve (argv[0], argv.data(), environ);

        // Only a failed fork or exec gets here. Said through the pipe: the parent may not learn
        // this process's exit status (a host that ignores SIGCHLD has its children reaped).
        const int error = errno;
        (void)!::write (report[1], &error, sizeof (error));
        ::_exit (127);
    }

    ::close (report[1]);
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    // End of file: the opener's exec closed the pipe. An error number, or an intermediate
    // process that did not end normally, is a failure.
    int error = 0;
    ssize_t n;
    while ((n = ::read (report[0], &error, sizeof (error))) < 0 && errno == EINTR)
    {
    }
    ::close (report[0]);
    return n == 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#endif
} // namespace

bool openFile (const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    return startOpener (file.getFullPathName());
#else
    return file.startAsProcess();
#endif
}

bool openWebPage (const juce::URL& url)
{
#if JUCE_LINUX || JUCE_BSD
    return startOpener (url.toString (true));
#else
    return url.launchInDefaultBrowser();
#endif
}
} // namespace DesktopOpener
