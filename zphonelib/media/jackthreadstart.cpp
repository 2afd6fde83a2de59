#include "jackthreadstart.h"

#include <atomic>

#ifdef ZPHONELIB_HAVE_JACK
// thread.h uses the client type without including its header.
#include <jack/jack.h>
#include <jack/thread.h>

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>
#endif

namespace {

std::atomic<long long> startDelayMs{0};

#ifdef ZPHONELIB_HAVE_JACK
// Lives on the creating thread's stack until the new thread runs.
struct PendingStart
{
    void *(*routine)(void *) = nullptr;
    void *argument = nullptr;
    std::mutex mutex;
    std::condition_variable ran;
    bool running = false;
};

void *runLibraryThread(void *pending)
{
    auto *start = static_cast<PendingStart *>(pending);
    if (const long long delay = startDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    void *(*const routine)(void *) = start->routine;
    void *const argument = start->argument;
    {
        // Told under the lock: the creator cannot return (and take the
        // pending start off its stack) before the notification is out.
        std::lock_guard<std::mutex> lock(start->mutex);
        start->running = true;
        start->ran.notify_one();
    }
    return routine(argument);
}

int createLibraryThread(pthread_t *thread, const pthread_attr_t *attributes, void *(*routine)(void *),
                        void *argument)
{
    PendingStart start;
    start.routine = routine;
    start.argument = argument;
    const int error = pthread_create(thread, attributes, &runLibraryThread, &start);
    if (error != 0)
        return error;
    // No bound: a thread that was created runs sooner or later, and the
    // library must not give it up before it does.
    std::unique_lock<std::mutex> lock(start.mutex);
    start.ran.wait(lock, [&start] { return start.running; });
    return 0;
}
#endif

} // namespace

void JackThreadStart::install()
{
#ifdef ZPHONELIB_HAVE_JACK
    static std::once_flag installed;
    std::call_once(installed, [] { jack_set_thread_creator(&createLibraryThread); });
#endif
}

void JackThreadStart::delayStartsForTest(std::chrono::milliseconds delay)
{
    startDelayMs.store(delay.count());
}
