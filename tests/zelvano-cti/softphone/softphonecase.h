#pragma once

#include "devices/zpengine.h"
#include "softphonetestbed.h"

#include <QMap>
#include <QObject>
#include <QSignalSpy>
#include <QString>

#include <memory>

// The start every softphone call test shares: sound, kamailio, the settings
// file and a wrapper that has registered; the wrapper's signals recorded.
// A test program starts them once and runs its functions on them (the
// engine's start is slow under the sanitizers).
class SoftphoneCase : public QObject
{
    Q_OBJECT

protected:
    // Starts everything; false with the reason in reason().
    bool startAll(const QString &mic = QString(), const QString &speaker = QString(),
                  const QString &ring = QString());
    void stopAll();
    // Between two test functions on the same wrapper: baresip goes, every
    // line is free again, no tone plays, and the recorded signals are
    // forgotten. False when a line stayed busy.
    bool settle();
    QString reason() const;

    // baresip (unregistered) calls the wrapper's account; the line once the
    // wrapper reported the call, -1 otherwise.
    int callFromBaresip();
    // A call from baresip answered by the wrapper and established on both
    // sides; -1 when a step failed.
    int establishedCallFromBaresip();
    // The engine's connections: names of the inputs of an output device.
    QStringList inputNames(int outputId) const;
    bool tonePlaysOn(const QString &file, int outputId) const;

    std::unique_ptr<SoftphoneTestBed::Bed> m_bed;
    QMap<QString, QString> m_serviceCodes;
    std::unique_ptr<ZPEngine> m_engine;
    std::unique_ptr<QSignalSpy> m_incoming;
    std::unique_ptr<QSignalSpy> m_established;
    std::unique_ptr<QSignalSpy> m_terminated;
    std::unique_ptr<QSignalSpy> m_notices;
    std::unique_ptr<QSignalSpy> m_errors;

private:
    QString m_reason;
};
