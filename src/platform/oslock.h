// Exclusive OS record locks on open files (fcntl open-file-description locks): the ground under the
// named locks and the in-use slot files.
#pragma once
#include <cstdint>

namespace PLAT {

// Tries to take an exclusive lock on the whole file fd; true when taken.
bool tryLockFd(int fd);
// Waits until the exclusive lock on fd is taken.
void lockFd(int fd);
void unlockFd(int fd);
// The same for the byte range [start, start + len) of the file (len 0: to the end, whatever the size).
bool tryLockRange(int fd, int64_t start, int64_t len);
void lockRange(int fd, int64_t start, int64_t len);
void unlockRange(int fd, int64_t start, int64_t len);
// True when another open file (of this process or another) holds a lock on part of the range.
bool rangeLockedElsewhere(int fd, int64_t start, int64_t len);
// A lock taken in turn: the exclusive lock on the first byte of fd, waited for in the kernel behind
// a turnstile (the lock of the second byte, which the file need not hold), so that a holder that
// lets go and at once asks again queues behind the one already waiting instead of passing it over.
// Only the waiter that holds the turnstile waits on the first byte, and it lets the turnstile go
// as soon as it has the byte. A process that dies loses both locks to the kernel.
void lockInTurn(int fd);
void unlockInTurn(int fd);

// The id of this process (a forked child has its own, so it can tell inherited locks apart).
int processId();

}  // namespace PLAT
