#pragma once

#include "virtualoutputdevice.h"

class QFile;

// Records the mix of its inputs into a WAV file in the internal format and
// fixes the header's sizes when its stream stops.
class FileWriterThread : public VirtualOutputDevice
{
    Q_OBJECT

public:
    explicit FileWriterThread(const QString& path);
    ~FileWriterThread() override;

    int getOpenStatus() const { return m_openStatus; }

protected:
    void run() override;
    void processPacket() override;
    int closeDevice() override;
    void consume() override;
    void encode() override;

private:
    QFile* m_file;
    int32_t m_openStatus = 0;
};
