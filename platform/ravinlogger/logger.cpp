#include "logger.h"

#include "ravinlogger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int DefaultPriority = RVNL::TracePriority;
// The most characters one line carries: a message of many megabytes logged
// whole would fill the file past its rotation in one line.
constexpr int MaxLineChars = 64 * 1024;

// The line a thread is building on one logger.
struct PendingLine
{
    int priority = -1;
    bool hasFunction = false;
    QString function;
    QStringList items;
};

// Per thread, so that two threads writing to the same logger never share a
// half-built line.
thread_local QHash<const Logger *, PendingLine> t_pending;

QString encased(const QString &text, const QChar &open, const QChar &close)
{
    return open + text + close;
}

// Control characters, and the characters that some viewers take for a line
// break, are written as escapes: text from outside (a server's value, a
// caller's name) can neither start a line of its own nor put NUL bytes or
// terminal sequences into the file.
bool needsEscape(ushort u)
{
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

void appendEscape(QString &out, ushort u)
{
    switch (u) {
    case '\n':
        out += QLatin1String("\\n");
        break;
    case '\r':
        out += QLatin1String("\\r");
        break;
    case '\t':
        out += QLatin1String("\\t");
        break;
    default:
        out += QLatin1String(u < 0x100 ? "\\x" : "\\u")
            + QString::number(u, 16).rightJustified(u < 0x100 ? 2 : 4, QLatin1Char('0')).toUpper();
        break;
    }
}

// The text of one line as written: escaped, and cut after MaxLineChars
// characters with a note of how many were left out.
QString lineText(const QString &text)
{
    const ushort *chars = text.utf16();
    const int size = text.size();
    int i = 0;
    while (i < size && i < MaxLineChars && !needsEscape(chars[i]))
        ++i;
    if (i == size)
        return text;

    QString out = text.left(i);
    out.reserve(qMin(size, MaxLineChars) + 64);
    for (; i < size && out.size() < MaxLineChars; ++i) {
        const ushort u = chars[i];
        if (needsEscape(u)) {
            appendEscape(out, u);
        } else if (QChar::isHighSurrogate(u) && out.size() + 1 >= MaxLineChars) {
            // A pair is kept whole or left out whole.
            break;
        } else {
            out += QChar(u);
        }
    }
    if (i < size)
        out += QStringLiteral(" [cut: %1 more characters]").arg(size - i);
    return out;
}

// Makes the missing folders of path, owner-only, from the top down.
void makeFolders(const QString &path)
{
    QStringList missing;
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo::exists(folder)) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString &created : qAsConst(missing))
        ::mkdir(QFile::encodeName(created).constData(), 0700);
}

} // namespace

Logger::Logger(const RavinLogger *owner)
    : m_owner(owner)
{
}

void Logger::setModuleName(const QString &name)
{
    QMutexLocker locker(&m_mutex);
    m_moduleName = name;
}

void Logger::setFile(const QString &fileName, const WriterConfig &config)
{
    QMutexLocker locker(&m_mutex);
    if (fileName != m_fileName)
        m_file.close();
    m_fileName = fileName;
    m_config = config;
}

Logger &Logger::operator<<(const QVariant &item)
{
    addItem(item.toString(), true);
    return *this;
}

Logger &Logger::operator<<(double number)
{
    addItem(QString::number(number, 'g', 15), false);
    return *this;
}

Logger &Logger::operator<<(const QStringList &items)
{
    addItem(QLatin1Char('(') + items.join(QLatin1String(", ")) + QLatin1Char(')'), false);
    return *this;
}

Logger &Logger::operator<<(RVNL::LogMessagePriorityType priority)
{
    t_pending[this].priority = priority;
    return *this;
}

Logger &Logger::operator<<(RVNL::LogStreamManipType manipulator)
{
    if (manipulator == RVNL::EndLine)
        endLine();
    return *this;
}

void Logger::addItem(const QString &text, bool mayBeFunction)
{
    PendingLine &line = t_pending[this];
    if (mayBeFunction && !line.hasFunction && line.items.isEmpty()) {
        line.hasFunction = true;
        line.function = text;
        return;
    }
    line.items.append(text);
}

void Logger::endLine()
{
    // A log call never fails towards its caller, whatever happens below.
    try {
        const PendingLine line = t_pending.take(this);
        writeLine(line.priority < 0 ? DefaultPriority : line.priority, line.function, line.items);
    } catch (...) {
    }
}

void Logger::writeLine(int priority, const QString &function, const QStringList &items)
{
    const RavinLogger::Layout layout = m_owner->layout();
    // In ASCII digits whatever the system's locale: with Arabic-Indic ones
    // (ar_EG) the files could no longer be read by the tools that read them.
    const QString stamp =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));

    QMutexLocker locker(&m_mutex);
    if (priority > m_config.maxPriority || m_fileName.isEmpty())
        return;

    QStringList parts;
    parts.reserve(items.size() + 4);
    parts << encased(stamp, layout.open, layout.close)
          << encased(QString::number(priority), layout.open, layout.close)
          << encased(m_moduleName, layout.open, layout.close)
          << encased(function, layout.open, layout.close);
    parts += items;
    const QByteArray bytes = (lineText(parts.join(layout.spacing)) + QLatin1Char('\n')).toUtf8();

    if (!openFile())
        return;
    if (m_config.maxFileSizeMiB > 0
        && m_file.size() + bytes.size() > qint64(m_config.maxFileSizeMiB) * 1024 * 1024
        && m_file.size() > 0) {
        rotate();
        if (!openFile())
            return;
    }
    m_file.write(bytes);
    m_file.flush();
}

bool Logger::openFile()
{
    if (m_file.isOpen())
        return true;
    makeFolders(QFileInfo(m_fileName).absolutePath());
    const int fd = ::open(QFile::encodeName(m_fileName).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode_t(m_config.fileMode));
    if (fd < 0)
        return false;
    m_file.setFileName(m_fileName);
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void Logger::rotate()
{
    m_file.close();
    const int kept = qMax(0, m_config.keptFiles);
    if (kept == 0) {
        QFile::remove(m_fileName);
        return;
    }
    const auto rotated = [this](int n) { return m_fileName + QLatin1Char('.') + QString::number(n); };
    QFile::remove(rotated(kept));
    for (int n = kept - 1; n >= 1; --n)
        QFile::rename(rotated(n), rotated(n + 1));
    QFile::rename(m_fileName, rotated(1));
}
