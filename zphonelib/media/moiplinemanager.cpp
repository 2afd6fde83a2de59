#include "moiplinemanager.h"

#include "moipline.h"
#include "virtualinputdevice.h"
#include "virtualoutputdevice.h"

#include <QMutexLocker>

namespace {
constexpr int kResultBadLineCount = -3;

// Ends every device thread of the process as the engine's shutdown ends
// them: outputs mix the inputs they were given (a sound card the receiver
// of a line in a call), so none may run once a line is gone.
void stopDeviceThreads()
{
    QList<VirtualDevice *> devices;
    VirtualOutputDevice::forEachDevice([&devices](VirtualOutputDevice *output) { devices.append(output); });
    VirtualInputDevice::forEachDevice([&devices](VirtualInputDevice *input) { devices.append(input); });
    for (VirtualDevice *device : qAsConst(devices))
        device->stopThreadWithStreams();
}

} // namespace

MoIpLineManager *MoIpLineManager::instance()
{
    static MoIpLineManager manager;
    return &manager;
}

MoIpLineManager::MoIpLineManager()
    : QObject(nullptr)
{
}

MoIpLineManager::~MoIpLineManager()
{
    // The engine's pool goes when exit() destroys the statics: a process
    // ending without the engine's shutdown (the toolkit's own exit when the
    // display is gone) still has its devices running, the sound card mixing
    // the receiver of a line in a call. They stop before the lines go.
    stopDeviceThreads();
    deleteLines();
}

int MoIpLineManager::setMaxUsableLines(int n)
{
    if (n > MaxLines)
        return kResultBadLineCount;
    m_usableLines = static_cast<uint16_t>(n < 0 ? MaxLines : n);
    return 0;
}

int MoIpLineManager::initLines()
{
    for (int i = 0; i < m_usableLines; ++i) {
        if (m_lines[i] != nullptr)
            continue;
        MoIpLine *line = new MoIpLine;
        line->setLineId(static_cast<uint16_t>(i));
        connect(line, &MoIpLine::sigCancelAckIsLate, this, &MoIpLineManager::sigLineReportsLateCancelAck);
        connect(line, &MoIpLine::sigDtmfStarted, this, &MoIpLineManager::sigLineReportsDtmfStarted,
                Qt::DirectConnection);
        connect(line, &MoIpLine::sigDtmfStopped, this, &MoIpLineManager::sigLineReportsDtmfStopped,
                Qt::DirectConnection);
        m_lines[i] = line;
    }
    return 0;
}

void MoIpLineManager::deleteLines()
{
    for (int i = 0; i < m_usableLines; ++i) {
        if (m_lines[i] == nullptr)
            continue;
        disconnect(m_lines[i], &MoIpLine::sigCancelAckIsLate, this, &MoIpLineManager::sigLineReportsLateCancelAck);
        delete m_lines[i];
        m_lines[i] = nullptr;
    }
}

void MoIpLineManager::setLinesDebugLevel(int level)
{
    for (int i = 0; i < m_usableLines; ++i) {
        if (m_lines[i])
            m_lines[i]->setDebugLevel(level);
    }
}

int MoIpLineManager::getNumberOfFreeLines() const
{
    int free = 0;
    for (int i = 0; i < m_usableLines; ++i) {
        if (m_lines[i] && m_lines[i]->isFree())
            ++free;
    }
    return free;
}

int MoIpLineManager::getNumberOfBusyLines() const
{
    return m_usableLines - getNumberOfFreeLines();
}

MoIpLine *MoIpLineManager::getFreeLine()
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_usableLines; ++i) {
        if (m_lines[i] && m_lines[i]->isFree()) {
            m_lines[i]->reserve();
            return m_lines[i];
        }
    }
    return nullptr;
}

MoIpLine *MoIpLineManager::takeLine(int index)
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_usableLines || m_lines[index] == nullptr || !m_lines[index]->isFree())
        return nullptr;
    m_lines[index]->reserve();
    return m_lines[index];
}

void MoIpLineManager::releaseLine(int index)
{
    QMutexLocker lock(&m_mutex);
    if (index >= 0 && index < m_usableLines && m_lines[index])
        m_lines[index]->releaseLine();
}

MoIpLine *MoIpLineManager::findLineBySipHandle(nua_handle_s *handle) const
{
    if (handle == nullptr)
        return nullptr;
    for (int i = 0; i < m_usableLines; ++i) {
        if (m_lines[i] && m_lines[i]->getSipHandle() == handle)
            return m_lines[i];
    }
    return nullptr;
}
