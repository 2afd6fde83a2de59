/*
 * Turns two lists of names into audio device objects and hands them out as plain pointers. The
 * object keeps ownership of the devices, so a returned pointer is good only while it lives.
 */
#pragma once

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

#include "settings/zaudiodevice.h"
#include "settings/zaudiodeviceprovider.h"

// Stands in for the softphone engine wrapper: fixed lists of speaker and
// microphone devices by their long names.
class ScriptedAudioDevices : public ZAudioDeviceProvider
{
public:
    ScriptedAudioDevices(const QStringList &outputs, const QStringList &inputs)
    {
        // One counter runs through both lists, so an id is not used twice: two outputs get 0 and
        // 1, and the first input then gets 2.
        int id = 0;
        for (const QString &name : outputs)
            m_outputs.push_back(std::make_unique<ZAudioDevice>(id++, name.left(8), name));
        for (const QString &name : inputs)
            m_inputs.push_back(std::make_unique<ZAudioDevice>(id++, name.left(8), name));
    }

    QList<ZAudioDevice *> getAudioOutputDeviceList() const override { return list(m_outputs); }
    QList<ZAudioDevice *> getAudioInputDeviceList() const override { return list(m_inputs); }

private:
    static QList<ZAudioDevice *> list(const std::vector<std::unique_ptr<ZAudioDevice>> &devices)
    {
        QList<ZAudioDevice *> result;
        for (const auto &d : devices)
            result.append(d.get());
        return result;
    }

    std::vector<std::unique_ptr<ZAudioDevice>> m_outputs;
    std::vector<std::unique_ptr<ZAudioDevice>> m_inputs;
};
