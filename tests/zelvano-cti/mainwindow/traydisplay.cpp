#include "traydisplay.h"

#include "testwaits.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVector>

#include <xcb/xcb.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int StartTimeoutMs = TestWaits::kEventMs;

// Starts a program with stdin, stdout and stderr on /dev/null, except for
// keepFd, which the child keeps open. The child dies with the test, also
// when the test crashes. Everything the child needs is made before the
// fork: the test has threads by then, and the child only calls what is
// safe after a fork.
pid_t spawn(const QList<QByteArray> &args, const QByteArray &display, int keepFd)
{
    QVector<char *> argv;
    for (const QByteArray &arg : args)
        argv.append(const_cast<char *>(arg.constData()));
    argv.append(nullptr);
    QList<QByteArray> variables;
    for (char **variable = environ; *variable; ++variable) {
        if (!QByteArray(*variable).startsWith("DISPLAY="))
            variables.append(QByteArray(*variable));
    }
    if (!display.isEmpty())
        variables.append("DISPLAY=" + display);
    QVector<char *> envp;
    for (const QByteArray &variable : variables)
        envp.append(const_cast<char *>(variable.constData()));
    envp.append(nullptr);

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) {
        if (fd != keepFd)
            dup2(null, fd);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Waits until a tray host owns the display's system tray selection, which
// is what a program asks when it decides whether to show its tray icon.
// One connection for the whole wait: the server resets itself whenever its
// last client leaves, and a connection made during such a reset can hang.
bool waitForTrayOwner(const QByteArray &display, int timeoutMs)
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(display.constData(), &screen);
    bool owned = false;
    if (!xcb_connection_has_error(connection)) {
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        for (int waited = 0; atom && !owned && waited < timeoutMs; waited += 20) {
            xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
                connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_NONE;
            free(owner);
            if (!owned) {
                const timespec step {0, 20 * 1000 * 1000};
                nanosleep(&step, nullptr);
            }
        }
        free(atom);
    }
    xcb_disconnect(connection);
    return owned;
}

xcb_atom_t atomOf(xcb_connection_t *x, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    free(reply);
    return atom;
}

// A client message to the root window, where the window manager listens.
void askWindowManager(const QByteArray &display, quint64 window, const char *type, const QVector<quint32> &data)
{
    xcb_connection_t *x = xcb_connect(display.constData(), nullptr);
    if (!xcb_connection_has_error(x)) {
        xcb_client_message_event_t event;
        memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = atomOf(x, type);
        for (int i = 0; i < data.size() && i < 5; ++i)
            event.data.data32[i] = data.at(i);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
        free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }
    xcb_disconnect(x);
}

void stop(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        const timespec step {0, 10 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Xorg's dummy driver: its outputs DUMMY0, DUMMY1, ... each get a monitor
// of the test's with one mode of the monitor's size, at the monitor's place.
QByteArray dummyConfig(const QList<QRect> &monitors, int primary)
{
    QByteArray config = "Section \"ServerFlags\"\n"
                        "    Option \"AutoAddDevices\" \"false\"\n"
                        "    Option \"AutoAddGPU\" \"false\"\n"
                        "    Option \"DontVTSwitch\" \"true\"\n"
                        "EndSection\n";
    QByteArray outputs;
    QRect desktop;
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect m = monitors.at(i);
        desktop |= m;
        const QByteArray mode = QByteArray::number(m.width()) + 'x' + QByteArray::number(m.height());
        // Any timing will do for a screen nobody looks at: 60 Hz, short
        // blanking.
        const int hTotal = m.width() + 160;
        const int vTotal = m.height() + 30;
        const QByteArray clock = QByteArray::number(hTotal * vTotal * 60 / 1000000.0, 'f', 2);
        config += "Section \"Monitor\"\n    Identifier \"monitor" + QByteArray::number(i) + "\"\n"
            + "    Modeline \"" + mode + "\" " + clock + ' ' + QByteArray::number(m.width()) + ' '
            + QByteArray::number(m.width() + 48) + ' ' + QByteArray::number(m.width() + 80) + ' '
            + QByteArray::number(hTotal) + ' ' + QByteArray::number(m.height()) + ' '
            + QByteArray::number(m.height() + 3) + ' ' + QByteArray::number(m.height() + 8) + ' '
            + QByteArray::number(vTotal) + " -hsync +vsync\n"
            + "    Option \"PreferredMode\" \"" + mode + "\"\n"
            + "    Option \"Position\" \"" + QByteArray::number(m.x()) + ' ' + QByteArray::number(m.y()) + "\"\n"
            + "    Option \"Enable\" \"true\"\n" + (i == primary ? "    Option \"Primary\" \"true\"\n" : "")
            + "EndSection\n";
        outputs += "    Option \"Monitor-DUMMY" + QByteArray::number(i) + "\" \"monitor" + QByteArray::number(i) + "\"\n";
    }
    config += "Section \"Device\"\n    Identifier \"dummy\"\n    Driver \"dummy\"\n    VideoRam 256000\n" + outputs
        + "EndSection\n"
          "Section \"Screen\"\n    Identifier \"screen\"\n    Device \"dummy\"\n    DefaultDepth 24\n"
          "    SubSection \"Display\"\n        Depth 24\n        Virtual "
        + QByteArray::number(desktop.right() + 1) + ' ' + QByteArray::number(desktop.bottom() + 1)
        + "\n    EndSubSection\nEndSection\n";
    return config;
}

const char *const DummyDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

} // namespace

TrayDisplay::TrayDisplay() = default;

TrayDisplay::~TrayDisplay()
{
    stopWindowManager();
    stopTray();
    stop(m_server);
}

QString TrayDisplay::missingProgram()
{
    for (const char *program : {"Xvfb", "trayer"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QLatin1String(program);
    }
    return QString();
}

bool TrayDisplay::start(const QByteArray &screen)
{
    // Xvfb picks the first display number free of lock files and sockets;
    // one started at the same moment by another test can take the same one
    // first, and this one then ends at once. It is started again, a few
    // times at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startServer(screen))
            return true;
    }
    return false;
}

bool TrayDisplay::startServer(const QByteArray &screen)
{
    return spawnServer({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp"}, QStringLiteral("Xvfb"));
}

QString TrayDisplay::missingForMonitors()
{
    for (const char *program : {"Xorg", "openbox"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QLatin1String(program);
    }
    if (!QFileInfo::exists(QLatin1String(DummyDriver)))
        return QStringLiteral("Xorg's dummy video driver");
    return QString();
}

bool TrayDisplay::startMonitors(const QList<QRect> &monitors, int primary)
{
    m_serverFiles = std::make_unique<QTemporaryDir>();
    const QString config = m_serverFiles->filePath(QStringLiteral("xorg.conf"));
    QFile file(config);
    if (!m_serverFiles->isValid() || !file.open(QIODevice::WriteOnly) || file.write(dummyConfig(monitors, primary)) < 0) {
        m_reason = QStringLiteral("no configuration for Xorg");
        return false;
    }
    file.close();
    // No server reset when the last client leaves (the test's own short
    // connections come and go before the application's); no terminal.
    const QList<QByteArray> args {"Xorg", "-config", config.toLocal8Bit(), "-logfile",
                                  m_serverFiles->filePath(QStringLiteral("xorg.log")).toLocal8Bit(), "-noreset",
                                  "-nolisten", "tcp", "-novtswitch", "-sharevts"};
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (spawnServer(args, QStringLiteral("Xorg")))
            return true;
    }
    return false;
}

bool TrayDisplay::spawnServer(QList<QByteArray> args, const QString &name)
{
    // The server writes the number of the display it took to the
    // descriptor given with -displayfd, once it accepts clients.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_reason = QStringLiteral("no pipe");
        return false;
    }
    const int writeFd = fcntl(pipeFds[1], F_DUPFD, 3);
    close(pipeFds[1]);
    args.insert(1, "-displayfd");
    args.insert(2, QByteArray::number(writeFd));
    m_server = spawn(args, QByteArray(), writeFd);
    close(writeFd);

    QByteArray number;
    pollfd readable {pipeFds[0], POLLIN, 0};
    for (int waited = 0; !number.endsWith('\n') && waited < StartTimeoutMs; waited += 100) {
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, int(got));
    }
    close(pipeFds[0]);
    if (m_server <= 0 || !number.endsWith('\n')) {
        m_reason = name + QStringLiteral(" did not start");
        stop(m_server);
        return false;
    }
    m_display = ':' + number.trimmed();
    return true;
}

QProcessEnvironment TrayDisplay::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    // The X keyboard library, which the platform asks for the keymap at
    // start, copies names with strndup out of reply buffers that end right
    // after the length it gives: a sanitized program that checks strings
    // whole stops there, before its first window.
    const QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + QStringLiteral(":strict_string_checks=0"));
    return env;
}

bool TrayDisplay::startTray()
{
    stopTray();
    m_tray = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                    "--height", "32", "--SetDockType", "false"},
                   m_display, -1);
    return m_tray > 0 && waitForTrayOwner(m_display, StartTimeoutMs);
}

void TrayDisplay::killServer(int signalNumber)
{
    if (m_server <= 0)
        return;
    kill(m_server, signalNumber);
    waitpid(m_server, nullptr, 0);
    m_server = -1;
    // A killed server leaves its lock and socket behind; the display's
    // number is free again for whoever takes it next.
    const QByteArray number = m_display.mid(1);
    unlink(("/tmp/.X" + number + "-lock").constData());
    unlink(("/tmp/.X11-unix/X" + number).constData());
}

void TrayDisplay::stopTray()
{
    stop(m_tray);
}

bool TrayDisplay::startWindowManager()
{
    if (m_windowManager > 0)
        return true;
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return false;
    m_windowManager = spawn({"openbox", "--replace", "--sm-disable"}, m_display, -1);
    return m_windowManager > 0;
}

void TrayDisplay::stopWindowManager()
{
    stop(m_windowManager);
}

TrayDisplay::Frame TrayDisplay::frameOf(quint64 window) const
{
    Frame result;
    xcb_connection_t *x = xcb_connect(m_display.constData(), nullptr);
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        return result;
    }
    // Up the tree to the child of the root window: the frame, or the window
    // itself when nothing framed it.
    xcb_window_t top = xcb_window_t(window);
    xcb_window_t root = XCB_NONE;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x, xcb_query_tree(x, top), nullptr);
        if (!tree)
            break;
        root = tree->root;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (parent == root || parent == XCB_NONE)
            break;
        top = parent;
    }
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, top), nullptr);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, xcb_window_t(window), root, 0, 0), nullptr);
    if (geometry && origin && top != xcb_window_t(window)) {
        result.frame = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                             geometry->height + 2 * geometry->border_width);
    }
    if (origin)
        result.client = QPoint(origin->dst_x, origin->dst_y);
    free(geometry);
    free(origin);
    xcb_disconnect(x);
    return result;
}

void TrayDisplay::resizeAsUser(quint64 window, const QSize &size) const
{
    // Width and height given (bits 10 and 11), the window's own gravity,
    // asked for by the user through a pager (source 2).
    const quint32 flags = (1u << 10) | (1u << 11) | (2u << 12);
    askWindowManager(m_display, window, "_NET_MOVERESIZE_WINDOW",
                     {flags, 0, 0, quint32(size.width()), quint32(size.height())});
}

void TrayDisplay::moveAsUser(quint64 window, const QPoint &framePlace) const
{
    // The frame's corner (north-west gravity) given (bits 8 and 9).
    const quint32 flags = 1u | (1u << 8) | (1u << 9) | (2u << 12);
    askWindowManager(m_display, window, "_NET_MOVERESIZE_WINDOW",
                     {flags, quint32(framePlace.x()), quint32(framePlace.y()), 0, 0});
}

void TrayDisplay::maximizeAsUser(quint64 window, bool maximized) const
{
    xcb_connection_t *x = xcb_connect(m_display.constData(), nullptr);
    quint32 vertical = XCB_NONE;
    quint32 horizontal = XCB_NONE;
    if (!xcb_connection_has_error(x)) {
        vertical = atomOf(x, "_NET_WM_STATE_MAXIMIZED_VERT");
        horizontal = atomOf(x, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    xcb_disconnect(x);
    askWindowManager(m_display, window, "_NET_WM_STATE", {maximized ? 1u : 0u, vertical, horizontal, 2u});
}
