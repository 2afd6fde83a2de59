#pragma once

#include "virtualinputdevice.h"

class QFile;

// Plays a PCM WAV file into the device graph, reading ahead of real time
// until its ring is full, optionally looping with a pause between rounds.
class FileReaderThread : public VirtualInputDevice
{
    Q_OBJECT

public:
    explicit FileReaderThread(const QString& path);
    ~FileReaderThread() override;

    int getOpenStatus() const { return m_openStatus; }
    void setLoop(bool loop, int pauseSeconds);

signals:
    // Carries the player's id: the signal is queued, and the player may be
    // gone by the time a receiver in another thread handles it.
    void fileReadingFinished(int deviceId);

public slots:
    void read() override;

protected:
    void run() override;
    void processPacket() override;
    int openDevice() override;
    int closeDevice() override;
    void fillRing(bool delivered) override;
    // Reads a packet at every tick while the ring fills; once it is full,
    // or nothing is read, looks again a packet time later.
    uint32_t msUntilNextStep() const override;

private:
    QFile* m_file;
    int32_t m_openStatus = 0;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
    int32_t m_bits = 0;
    bool m_loop = false;
    int32_t m_loopPause = 0;
    bool m_endReached = false;
    bool m_readingSuspended = false;
    int32_t m_drainCountdown = 0;
    int32_t m_loopPauseCountdown = 0;
    int32_t m_dataStart = 0;
};
