#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// How `--jobs N` is shared between the files of a command and the frames of each: the files run on
// min(N, files) threads, and each file's every-frame measurement on max(1, N / those threads). Without
// --jobs (N = 0) the files run one after another and the frames take every core, as they always did.
struct JobShare {
    uint32_t fileThreads = 1;  // files in flight at once
    uint32_t frameThreads = 0; // worker threads of each file's every-frame measurement; 0 every core
};

inline JobShare ShareJobs(uint32_t jobs, size_t files) {
    if (jobs == 0) {
        return JobShare{1, 0};
    }
    JobShare share;
    share.fileThreads = static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(jobs, files)));
    share.frameThreads = std::max<uint32_t>(1, jobs / share.fileThreads);
    return share;
}

// Runs `work(i)` for every index below `count` on `threads` threads and hands each result to
// `deliver(i, result)` on the calling thread, in index order: what the files of a command print comes out in
// the order of the arguments whatever order they finish in.
//
// Memory stays bounded: a thread takes index i only while i < (the next index to deliver) + threads, so at
// most `threads` results are waiting or being made besides the one being delivered. Indices are taken in
// order, so the lowest one not yet delivered is always being made, and a `work` that waits for every lower
// index to finish (see OrderedTurns) cannot wait forever. With one thread (or one index) everything runs on
// the calling thread, each result delivered before the next index starts.
//
// `work` should not throw: an exception it lets out is rethrown here once every thread has stopped.
template <typename Result, typename Work, typename Deliver>
void RunInOrder(size_t count, uint32_t threads, Work work, Deliver deliver) {
    const size_t width = std::min<size_t>(threads, count);
    if (width <= 1) {
        for (size_t i = 0; i < count; ++i) {
            Result result = work(i);
            deliver(i, result);
        }
        return;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<Result>> ready(width); // result i waits in ready[i % width]
    size_t nextTaken = 0;
    size_t nextDelivered = 0;
    bool stop = false;
    std::exception_ptr failure;
    const auto worker = [&] {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock,
                             [&] { return stop || nextTaken >= count || nextTaken < nextDelivered + width; });
                if (stop || nextTaken >= count) {
                    return;
                }
                index = nextTaken++;
            }
            std::optional<Result> result;
            try {
                result.emplace(work(index));
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                stop = true;
                changed.notify_all();
                return;
            }
            const std::lock_guard<std::mutex> lock(mutex);
            ready[index % width] = std::move(result);
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    // Stops and joins the threads however the delivery loop ends (an exception from `deliver` included).
    struct Joiner {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        std::vector<std::thread>& pool;
        ~Joiner() {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                stop = true;
                changed.notify_all();
            }
            for (std::thread& thread : pool) {
                thread.join();
            }
        }
    } joiner{mutex, changed, stop, pool};
    pool.reserve(width);
    for (size_t t = 0; t < width; ++t) {
        pool.emplace_back(worker);
    }
    for (size_t i = 0; i < count; ++i) {
        std::optional<Result> result;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return stop || ready[i % width].has_value(); });
            if (stop) {
                break;
            }
            result.swap(ready[i % width]);
            nextDelivered = i + 1;
            changed.notify_all();
        }
        deliver(i, *result);
    }
    const std::lock_guard<std::mutex> lock(mutex);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Lets jobs that run side by side take a step in index order: Wait(i) returns once every index below i has
// called Done. Done(i) may come in any order (a job that fails early says so at once); the step of index i
// waits only for those below it.
class OrderedTurns {
public:
    explicit OrderedTurns(size_t count) : m_done(count, false) {}

    void Wait(size_t index) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_firstOpen >= index; });
    }

    void Done(size_t index) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_done[index] = true;
        while (m_firstOpen < m_done.size() && m_done[m_firstOpen]) {
            ++m_firstOpen;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_done;
    size_t m_firstOpen = 0; // every index below it is done
};
