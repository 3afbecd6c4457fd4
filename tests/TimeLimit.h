#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program when the scope it guards is not left in time, so a hang (an endless
// loop in a parser, a blocking read) fails the run at once instead of stalling it.
class TimeLimit
{
public:
    TimeLimit (std::chrono::milliseconds limit, std::string what)
        : what_ (std::move (what))
        , watcher_ ([this, limit] { watch (limit); })
    {
    }

    ~TimeLimit()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex_);
            done_ = true;
        }
        condition_.notify_one();
        watcher_.join();
    }

    TimeLimit (const TimeLimit&) = delete;
    TimeLimit& operator= (const TimeLimit&) = delete;

private:
    void watch (std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock (mutex_);
        if (!condition_.wait_for (lock, limit, [this] { return done_; }))
        {
            std::fprintf (stderr, "still running after %lld ms: %s\n", (long long)limit.count(),
                          what_.c_str());
            std::fflush (stderr);
            std::abort();
        }
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable condition_;
    bool done_ = false;
    std::thread watcher_;
};
