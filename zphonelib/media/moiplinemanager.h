#pragma once

#include <QMutex>
#include <QObject>

#include <cstdint>

struct nua_handle_s;
class MoIpLine;

// The engine's pool of call lines: at most 10, created when the engine
// thread starts. Hands out free lines under a lock and relays the lines'
// signals to the engine core and the SIP handler.
class MoIpLineManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxLines = 10;

    static MoIpLineManager *instance();

    MoIpLineManager();
    ~MoIpLineManager() override;

    int setMaxUsableLines(int n);
    int getMaxUsableLines() const { return m_usableLines; }
    int initLines();
    void deleteLines();
    void setLinesDebugLevel(int level);
    int getNumberOfFreeLines() const;
    int getNumberOfBusyLines() const;
    MoIpLine *getFreeLine();
    MoIpLine *takeLine(int index);
    MoIpLine *getLine(int index) const { return m_lines[index]; }
    void releaseLine(int index);
    MoIpLine *findLineBySipHandle(nua_handle_s *handle) const;

signals:
    void sigLineReportsLateCancelAck(int line);
    void sigLineReportsDtmfStarted(int line, char digit);
    void sigLineReportsDtmfStopped(int line, char digit, int duration);

private:
    MoIpLine *m_lines[MaxLines] = {};
    uint16_t m_usableLines = MaxLines;
    QMutex m_mutex;
};
