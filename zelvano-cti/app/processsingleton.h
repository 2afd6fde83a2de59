#pragma once

#include <QSharedMemory>
#include <QString>

// One running instance per key. The shared-memory segment on the key holds
// the owner's process id (bytes 0-7, little-endian; 0 means no owner). A
// start whose segment names a live process other than itself is refused; an
// id whose process is gone is taken over. A segment that can be neither
// created nor attached lets every start pass.
class ProcessSingleton
{
public:
    static constexpr int SegmentSize = 1024;

    explicit ProcessSingleton(const QString &key);
    ~ProcessSingleton();
    ProcessSingleton(const ProcessSingleton &) = delete;
    ProcessSingleton &operator=(const ProcessSingleton &) = delete;

    // True when another live instance owns the segment; otherwise the own
    // process becomes the owner and the answer is false. Reading, testing
    // and claiming happen under one lock of the segment, so two starts at
    // the same instant cannot both become the owner.
    bool alreadyInUse() const;

    // The owner's id as stored in the segment; 0 when the segment is not
    // usable or holds no data.
    quint64 storedPid() const;

    bool isUsable() const;

private:
    // Caller holds the segment's lock.
    quint64 readPid() const;
    void writePid(quint64 pid) const;

    QString m_key;
    mutable QSharedMemory m_segment;
    bool m_usable = false;
    mutable bool m_owner = false;
};
