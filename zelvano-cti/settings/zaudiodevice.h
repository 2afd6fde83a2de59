#pragma once

#include <QString>

// One audio device as the softphone engine wrapper lists it: the engine's
// device id and name, and the long name shown to the user (the system's
// device name that contains the engine's name, else the engine's name).
class ZAudioDevice
{
public:
    ZAudioDevice(int deviceId, const QString &deviceName, const QString &longName)
        : m_deviceId(deviceId), m_deviceName(deviceName), m_longName(longName)
    {
    }

    int getDeviceId() const { return m_deviceId; }
    QString getDeviceName() const { return m_deviceName; }
    QString getLongName() const { return m_longName; }

private:
    int m_deviceId;
    QString m_deviceName;
    QString m_longName;
};
