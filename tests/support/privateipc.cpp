// The test programs of the single-instance guard run in a System V IPC
// namespace of their own, with the helper processes they start. The guard's
// shared memory and its lock are found by ftok() keys, which hold only the
// low 16 bits of a key file's inode; the file system soon gives a new key
// file the inode of one just deleted, so a test's key can name a segment or
// a semaphore that an earlier run or another program left behind (a process
// killed while it ran leaves them). For a helper running as another user
// such a leftover of root's cannot be opened, its guard finds no segment and
// refuses nothing, and the test saw a second instance start. In a namespace
// of their own the tests meet only what they made, and what they leave goes
// with the namespace. Without the right to make one (not root), the tests
// run in the machine's namespace as before.
#include <sched.h>
#include <unistd.h>

namespace {

struct PrivateIpc
{
    PrivateIpc()
    {
        // Before any thread starts: a namespace is a thread's own, and the
        // threads and processes started later take the one they start in.
        if (geteuid() == 0)
            unshare(CLONE_NEWIPC);
    }
};

PrivateIpc ipc __attribute__((init_priority(102)));

} // namespace
