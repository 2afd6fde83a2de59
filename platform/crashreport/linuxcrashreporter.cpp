/*
 * Catches fatal signals and writes a text report with the signal, the faulting address, process
 * and thread ids and a backtrace. install() does the work that is not fit for a signal handler and
 * leaves the results in static storage; writeCrashDump() then reads only those, builds the path,
 * writes the report and lets the signal end the process. install() must therefore finish before a
 * crash can be reported.
 */
#include "linuxcrashreporter.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "crashreportname.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxFrames = 64;

// Everything the handler reads is prepared when the reporter is armed.
char g_folder[4096];
long g_utcOffsetSeconds = 0;
// Static, so that the handler has a stack of its own even when the thread's normal one is
// exhausted.
alignas(16) char g_alternateStack[64 * 1024];

void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        // write() may take only part of the data or be interrupted by a signal; the loop goes on
        // with the rest. Any other error ends it quietly, as a dying process has nowhere to report
        // it.
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Formats by hand because the printf family is not async-signal-safe. The buffers fit the two
// bases used, at most 20 decimal or 16 hexadecimal digits. For 26 in base 16 the digits arise as
// "a", "1" and are turned round to "1a".
void writeNumber(int fd, uint64_t value, unsigned base)
{
    char buf[24];
    int n = 0;
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        buf[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0);
    char out[24];
    for (int i = 0; i < n; ++i)
        out[i] = buf[n - 1 - i];
    writeAll(fd, out, static_cast<size_t>(n));
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "?";
    }
}

void writeReport(int fd, int signal, const siginfo_t *info)
{
    writeText(fd, "zelvano-cti crash report\nsignal: ");
    writeNumber(fd, static_cast<uint64_t>(signal), 10);
    writeText(fd, " (");
    writeText(fd, signalName(signal));
    writeText(fd, ")\ncode: ");
    const int code = info ? info->si_code : 0;
    if (code < 0)
        writeText(fd, "-");
    // Negating after the cast to unsigned gives the magnitude without signed overflow: -6 prints
    // as "-" and 6.
    writeNumber(fd, code < 0 ? 0 - static_cast<uint64_t>(code) : static_cast<uint64_t>(code), 10);
    writeText(fd, "\naddress: 0x");
    writeNumber(fd, info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 16);
    writeText(fd, "\nprocess: ");
    writeNumber(fd, static_cast<uint64_t>(::getpid()), 10);
    writeText(fd, "\nthread: ");
    writeNumber(fd, static_cast<uint64_t>(::syscall(SYS_gettid)), 10);
    writeText(fd, "\nbacktrace:\n");
    void *frames[kMaxFrames];
    // backtrace_symbols_fd() writes straight to the descriptor; backtrace_symbols() would
    // allocate, which can deadlock if the crash happened inside malloc.
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
}

} // namespace

bool LinuxCrashReporter::install(const std::string &folder)
{
    const bool needsSeparator = folder.empty() || folder.back() != '/';
    // Leaves room for the separator and the terminating zero: at most 4095 characters, separator
    // included.
    if (folder.size() + (needsSeparator ? 1 : 0) >= sizeof g_folder)
        return false;
    std::memcpy(g_folder, folder.c_str(), folder.size());
    if (needsSeparator)
        g_folder[folder.size()] = '/';
    g_folder[folder.size() + (needsSeparator ? 1 : 0)] = '\0';

    // localtime_r may lock and read files: it runs here, never in the handler.
    tzset();
    const time_t now = time(nullptr);
    struct tm local {};
    // The offset is fixed here and merely added in the handler. If the conversion fails, it keeps
    // its former value, at first 0, which means UTC.
    if (localtime_r(&now, &local))
        g_utcOffsetSeconds = local.tm_gmtoff;

    // The first backtrace() loads the unwinder, which allocates: do it now.
    void *warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t alternate {};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    // Registers the alternate stack for the calling thread; SA_ONSTACK below makes the handler use
    // it.
    if (::sigaltstack(&alternate, nullptr) != 0)
        return false;

    struct sigaction action {};
    action.sa_sigaction = &LinuxCrashReporter::writeCrashDump;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    // The call stands left of &&, so the remaining signals are still armed after one fails. A
    // false result can thus leave some handlers in place.
    for (int signal : kFatalSignals)
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

void LinuxCrashReporter::writeCrashDump(int signal, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    // The 64 extra bytes cover the 32 characters of the file name and the terminating zero, even
    // with the longest folder.
    char path[sizeof g_folder + 64];
    if (CrashReportName::build(path, sizeof path, g_folder,
                               static_cast<int64_t>(time(nullptr)) + g_utcOffsetSeconds)) {
        // The name goes down to the minute, so a second report within that minute overwrites the
        // first. Only the owner may read the file.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeReport(fd, signal, info);
            ::close(fd);
        }
    }

    // The signal stays blocked until the handler returns; then its default
    // action ends the process with the original cause.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    errno = savedErrno;
    ::raise(signal);
}
