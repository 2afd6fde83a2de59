#pragma once

#include <QList>

class ZAudioDevice;

// The device lists of the softphone engine wrapper, as the settings dialog
// needs them to fill its audio page. The wrapper implements this; the
// records stay owned by it.
class ZAudioDeviceProvider
{
public:
    virtual ~ZAudioDeviceProvider() = default;

    // Speaker devices, in the wrapper's order; may be empty.
    virtual QList<ZAudioDevice *> getAudioOutputDeviceList() const = 0;
    // Microphone devices, in the wrapper's order; may be empty.
    virtual QList<ZAudioDevice *> getAudioInputDeviceList() const = 0;
};
