#ifndef STACKRESOLVERFILE_H
#define STACKRESOLVERFILE_H

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

// The name server list the SIP stack resolves with: the system's resolver
// configuration with a loopback server after the others. The stack's
// resolver, given only servers it cannot even address (no route to them, a
// dropped network), tries them again and again without end and takes the
// stack with it; with a server on the loopback among them a lookup fails in
// its own time. The copy follows the system's file (refresh()).
class StackResolverFile
{
public:
    explicit StackResolverFile(const QString &systemFile = QStringLiteral("/etc/resolv.conf"));
    ~StackResolverFile();

    StackResolverFile(const StackResolverFile &) = delete;
    StackResolverFile &operator=(const StackResolverFile &) = delete;

    // The file to give the stack; empty when none could be written (the
    // stack then reads the system's file itself).
    QByteArray path() const;
    // Writes the copy again when the system's file has changed.
    void refresh();

    // The configuration text given the system's: as it is when it names a
    // loopback server already, else with one added after the others (in
    // place of the last when the stack's limit of six is reached).
    static QByteArray withLoopbackServer(const QByteArray &systemText);

private:
    QString m_systemFile;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
    QByteArray m_systemText;
    bool m_written = false;
};

#endif // STACKRESOLVERFILE_H
