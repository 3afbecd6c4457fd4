#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>

// A disk that takes only part of a write: lowers this process's file-size limit for its
// lifetime, with SIGXFSZ ignored so that a write past the limit comes back short or fails
// with EFBIG instead of ending the process. Keep the scope small: every file this process
// writes meanwhile is cut at the limit (test output included, so nothing is printed in it).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler_ = std::signal (SIGXFSZ, SIG_IGN);
        haveSaved_ = ::getrlimit (RLIMIT_FSIZE, &saved_) == 0;
        auto limit = saved_;
        limit.rlim_cur = bytes;
        active_ = haveSaved_ && ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        if (haveSaved_)
            ::setrlimit (RLIMIT_FSIZE, &saved_);
        std::signal (SIGXFSZ, previousHandler_);
    }

    bool isActive() const noexcept { return active_; }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    bool haveSaved_ = false;
    bool active_ = false;
    void (*previousHandler_) (int) = SIG_DFL;
};
