/*
 * Runs sound-card steps one at a time; a step must not call serialize itself, as this mutex is not
 * recursive.
 */
#include "soundcardstreamlock.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {
QMutex s_streamMutex;
const unsigned long kSettleMs = 20;
} // namespace

PaError SoundCardStreamLock::serialize(const std::function<PaError()>& step)
{
    QMutexLocker lock(&s_streamMutex);
    const PaError result = step();
    QThread::msleep(kSettleMs);
    return result;
}
