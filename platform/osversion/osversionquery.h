#ifndef OSVERSIONQUERY_H
#define OSVERSIONQUERY_H

// What the engine asks of the operating system's version. Only the Windows
// major version matters to it (the media clock treats Windows 6 apart);
// systems other than Windows answer 0.
class OsVersionQuery
{
public:
    virtual ~OsVersionQuery() = default;

    // Major version of Windows, 0 when the system is not Windows.
    virtual int windowsMajorVersion() const = 0;

    bool isWindows6() const { return windowsMajorVersion() == 6; }

    // The query of the system the program runs on.
    static const OsVersionQuery &system();
};

#endif // OSVERSIONQUERY_H
