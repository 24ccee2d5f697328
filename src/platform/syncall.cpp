// Flushing several files at once from a small pool of threads (see syncall.h).
#include "platform/syncall.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace PLAT {

namespace {

constexpr size_t MAX_THREADS = SYNC_AT_ONCE - 1;  // besides the caller's own

void flush(SyncJob& j) {
    int r;
    do r = j.folder ? ::fsync(j.fd) : ::fdatasync(j.fd);
    while (r != 0 && errno == EINTR);
    j.error = r == 0 ? 0 : errno;
}

// The pool: threads that wait for the jobs of a call and take them one at a time, the caller
// taking them too. Made anew in a forked child (the threads stay with the parent); never ended.
struct Pool {
    std::mutex m;
    std::condition_variable work, done;
    std::vector<SyncJob>* jobs = nullptr;
    size_t next = 0;     // the next job to take
    size_t pending = 0;  // jobs not yet made
    size_t threads = 0;
    pid_t owner = 0;
};

Pool& pool() {
    static Pool* p = nullptr;
    if (!p || p->owner != ::getpid()) {
        p = new Pool;
        p->owner = ::getpid();
    }
    return *p;
}

// Takes the jobs of the call under way until none is left; called with the lock held.
void takeJobs(Pool& p, std::unique_lock<std::mutex>& l) {
    while (p.jobs && p.next < p.jobs->size()) {
        SyncJob& j = (*p.jobs)[p.next++];
        l.unlock();
        flush(j);
        l.lock();
        if (--p.pending == 0) p.done.notify_all();
    }
}

void worker(Pool* p) {
    std::unique_lock<std::mutex> l(p->m);
    for (;;) {
        p->work.wait(l, [p] { return p->jobs && p->next < p->jobs->size(); });
        takeJobs(*p, l);
    }
}

}  // namespace

void syncAll(std::vector<SyncJob>& jobs) {
    if (jobs.size() <= 1) {
        for (SyncJob& j : jobs) flush(j);
        return;
    }
    Pool& p = pool();
    std::unique_lock<std::mutex> l(p.m);
    const size_t want = std::min(jobs.size() - 1, MAX_THREADS);
    if (p.threads < want) {
        // The threads take no signal (they start with every one held back): a signal stops the
        // program in its own thread, where its handler finds the program as it stood.
        sigset_t all, was;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &was);
        while (p.threads < want) {
            try {
                std::thread(worker, &p).detach();
            } catch (const std::system_error&) {
                break;  // no thread to be had: the caller makes the jobs itself
            }
            ++p.threads;
        }
        pthread_sigmask(SIG_SETMASK, &was, nullptr);
    }
    p.jobs = &jobs;
    p.next = 0;
    p.pending = jobs.size();
    p.work.notify_all();
    takeJobs(p, l);
    p.done.wait(l, [&p] { return p.pending == 0; });
    p.jobs = nullptr;
}

}  // namespace PLAT
