#ifndef ORXDEVICETYPES_H
#define ORXDEVICETYPES_H

// Which sound-card devices a device list names. Any int is a valid value
// (see AUDIO_DEVICE_ALL), so the type is a plain int.
enum AudioDeviceType : int {
    AUDIO_DEVICE_ALL = 0,    // any value other than the two below lists all devices
    AUDIO_DEVICE_INPUT = 1,  // devices with at least one capture channel
    AUDIO_DEVICE_OUTPUT = 2  // devices with at least one playback channel
};

// The channel whose peak level is read; mono audio has only channel 0.
enum AudioChannelType {
    AUDIO_CHANNEL_LEFT = 0,
    AUDIO_CHANNEL_RIGHT = 1
};

// Transport of a network audio device. The engine has no network audio
// devices; the type only appears in the operations that say so.
enum NetworkProtocolType {
    NETWORK_PROTOCOL_UDP = 0,
    NETWORK_PROTOCOL_TCP = 1
};

#endif // ORXDEVICETYPES_H
