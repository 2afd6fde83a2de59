#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class BaresipControl;
class ORXQtEngine;
class PulseNullSink;
class ZPEngine;

namespace SipPeers {
class Baresip;
class Kamailio;
}

// What the softphone wrapper's tests share: a folder of the test's own with
// a PulseAudio null sink as the sound card (its home folder becomes the
// process's home, where the wrapper finds "ZCti/orx.ini"), the tone files
// beside the test program, kamailio as registrar, and a look at the engine's
// device connections.
//
// Addresses inside the test's network namespace: kamailio 127.0.0.1:5060,
// the wrapper's engine 127.0.0.2:5080, SIPp 127.0.0.3, baresip 127.0.0.4.
namespace SoftphoneTestBed {

extern const char kRegistrarIp[];
extern const char kEngineIp[];
extern const char kSippIp[];
extern const char kBaresipIp[];
extern const char kPassword[];

// Call first in main(): the network namespace and its addresses.
bool enterNetwork();

// Writes the five tone files into "sounds" beside the test program; the
// congestion tone lasts congestionSeconds.
bool writeTones(double congestionSeconds = 0.3);

class Bed
{
public:
    Bed();
    ~Bed();

    // PulseAudio and the process's home; false with the reason in reason().
    bool startSound();
    bool startKamailio();
    // "ZCti/orx.ini" in the home folder, with the devices of "MULTIMEDIA".
    bool writeOrxIni(const QString &mic = QString(), const QString &speaker = QString(),
                     const QString &ring = QString());
    // baresip as user 200 at 127.0.0.4:5070, driven through its control
    // module; registered at kamailio when asked (and then reachable as
    // "200"). answerMode: "manual" or "auto".
    bool startBaresip(bool registered, const QString &answerMode = QStringLiteral("manual"),
                      const QString &displayName = QString());
    BaresipControl *control() const { return m_control.get(); }
    // From the next start on, baresip keeps what it hears of each call as a
    // WAV file; the latest one, or empty text.
    void recordWhatBaresipHears(bool record) { m_recordHeard = record; }
    QString baresipHeardFile() const;
    void stopBaresip();
    QString diagnostics() const;
    QString dir() const;
    QString reason() const { return m_reason; }
    SipPeers::Kamailio *kamailio() const { return m_kamailio.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PulseNullSink> m_sound;
    std::unique_ptr<SipPeers::Kamailio> m_kamailio;
    std::unique_ptr<SipPeers::Baresip> m_baresip;
    std::unique_ptr<BaresipControl> m_control;
    QString m_reason;
    bool m_recordHeard = false;
};

// The engine's device connections: for each output device id, the names of
// the input devices connected to it keyed by input id, and the output's own
// name under its own id.
QMap<int, QMap<int, QString>> connections(ORXQtEngine *engine);
// The input ids connected to that output device.
QList<int> inputsOf(ORXQtEngine *engine, int outputId);
// How many call lines' receivers play on that output device.
int linesPlayingOn(ORXQtEngine *engine, int outputId);
// How many call lines' senders that input device feeds.
int linesFedBy(ORXQtEngine *engine, int inputId);

} // namespace SoftphoneTestBed
