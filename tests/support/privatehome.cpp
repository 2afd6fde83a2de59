// Every test program runs with a home folder of its own: made before any
// other code of the program runs (static objects included), removed when
// the program ends. What the code under test writes into the user's home
// (the settings folder "ZCti", the program's and the CTI library's logs,
// the CDR databases) lands there, never in the home of the person or the
// machine running the tests. A test that needs a prepared home sets HOME
// itself on top of this one (SettingsTestHome).
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    ::remove(path);
    return 0;
}

class PrivateHome
{
public:
    PrivateHome()
    {
        const char *temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zelvano-test-home-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("private home of the test");
            std::abort();
        }
        m_path = pattern;
        m_owner = getpid();
        setenv("HOME", m_path.c_str(), 1);
    }
    ~PrivateHome()
    {
        // A forked child that exits leaves the folder to its parent.
        if (getpid() == m_owner)
            nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

private:
    std::string m_path;
    pid_t m_owner = 0;
};

// Before every other static object of the program.
PrivateHome home __attribute__((init_priority(101)));

} // namespace
