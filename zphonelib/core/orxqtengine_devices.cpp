/*
 * Implements the device, connection, level and raw network part of the interface as direct calls
 * on m_engine. Each method runs in the caller's thread, returns when the engine's method returns
 * and hands back its result untouched. Nothing is checked, converted, stored or logged on the way,
 * so ranges, unknown numbers and failures are matters for the engine and the caller. A new
 * operation needs a declaration in the class and the same argument order in both places, because a
 * mix-up between int parameters would still compile.
 */
#include "orxqtengine.h"

#include "orxcoreengine.h"

// Device and connection operations, forwarded unchanged.

QStringList ORXQtEngine::getAudioDeviceList(AudioDeviceType type)
{
    return m_engine->getAudioDeviceList(type);
}

QStringList ORXQtEngine::getAudioInputDeviceList()
{
    return m_engine->getAudioInputDeviceList();
}

QStringList ORXQtEngine::getAudioOutputDeviceList()
{
    return m_engine->getAudioOutputDeviceList();
}

// pauseSeconds is passed on even when loop is false; this layer draws no link between the two.
int ORXQtEngine::getFileInputDevice(const QString &path, bool loop, int pauseSeconds)
{
    return m_engine->getFileInputDevice(path, loop, pauseSeconds);
}

int ORXQtEngine::getFileOutputDevice(const QString &path)
{
    return m_engine->getFileOutputDevice(path);
}

// Input and output files are released by separate calls, and nothing here notices an id given to
// the wrong one.
int ORXQtEngine::disposeFileInputDevice(int id)
{
    return m_engine->disposeFileInputDevice(id);
}

int ORXQtEngine::disposeFileOutputDevice(int id)
{
    return m_engine->disposeFileOutputDevice(id);
}

// The input side comes first: connectDevices(5, 8) names 5 as the input and 8 as the output.
int ORXQtEngine::connectDevices(int inputId, int outputId)
{
    return m_engine->connectDevices(inputId, outputId);
}

// This object keeps no list of connections, so the caller has to remember the pair, in the same
// order, to undo a connection.
int ORXQtEngine::disconnectDevices(int inputId, int outputId)
{
    return m_engine->disconnectDevices(inputId, outputId);
}

QString ORXQtEngine::dumpConnections(bool showEmpty)
{
    return m_engine->dumpConnections(showEmpty);
}

// The percentage isn't clamped here; 150 or -1 would reach the engine as given.
int ORXQtEngine::setDeviceVolumeLevel(int id, int percent)
{
    return m_engine->setDeviceVolumeLevel(id, percent);
}

int ORXQtEngine::getDeviceVolumeLevel(int id)
{
    return m_engine->getDeviceVolumeLevel(id);
}

int ORXQtEngine::getDevicePeakLevel(int id, AudioChannelType channel)
{
    return m_engine->getDevicePeakLevel(id, channel);
}

int ORXQtEngine::pauseDevice(bool pause, int id)
{
    return m_engine->pauseDevice(pause, id);
}

int ORXQtEngine::isDevicePaused(int id)
{
    return m_engine->isDevicePaused(id);
}

int ORXQtEngine::enableDeviceVad(bool enable, int id)
{
    return m_engine->enableDeviceVad(enable, id);
}

// Value first, then id. With two int parameters a swap goes unnoticed, so check calls against this
// order.
int ORXQtEngine::setDeviceVadPowerThreshold(int value, int id)
{
    return m_engine->setDeviceVadPowerThreshold(value, id);
}

int ORXQtEngine::setDeviceVadTimeThreshold(int value, int id)
{
    return m_engine->setDeviceVadTimeThreshold(value, id);
}

int ORXQtEngine::enableDeviceAgc(bool enable, int id)
{
    return m_engine->enableDeviceAgc(enable, id);
}

int ORXQtEngine::enableExpFeature(bool enable, int id)
{
    return m_engine->enableExpFeature(enable, id);
}

int ORXQtEngine::setDevicesDebugLevel(LogLevelType level)
{
    return m_engine->setDevicesDebugLevel(level);
}

// The id picks out one device; setDevicesDebugLevel has no such parameter.
int ORXQtEngine::setDeviceDebugLevel(LogLevelType level, int id)
{
    return m_engine->setDeviceDebugLevel(level, id);
}

int ORXQtEngine::connectDeviceToRawNetwork(int deviceId, int rawNetId)
{
    return m_engine->connectDeviceToRawNetwork(deviceId, rawNetId);
}

int ORXQtEngine::connectLineToRawNetwork(int line, int rawNetId)
{
    return m_engine->connectLineToRawNetwork(line, rawNetId);
}

int ORXQtEngine::connectRawNetworkToDevice(int rawNetId, int deviceId)
{
    return m_engine->connectRawNetworkToDevice(rawNetId, deviceId);
}

int ORXQtEngine::connectRawNetworkToLine(int rawNetId, int line)
{
    return m_engine->connectRawNetworkToLine(rawNetId, line);
}

// Both arguments are the same kind of number, so only their position tells the two ends apart.
int ORXQtEngine::connectRawNetworkToRawNetwork(int rawNetId1, int rawNetId2)
{
    return m_engine->connectRawNetworkToRawNetwork(rawNetId1, rawNetId2);
}

// Each disconnect method takes its arguments in the order of the connect method with the same two
// ends, so a call can be undone by repeating its arguments.
int ORXQtEngine::disconnectDeviceFromRawNetwork(int deviceId, int rawNetId)
{
    return m_engine->disconnectDeviceFromRawNetwork(deviceId, rawNetId);
}

int ORXQtEngine::disconnectLineFromRawNetwork(int line, int rawNetId)
{
    return m_engine->disconnectLineFromRawNetwork(line, rawNetId);
}

int ORXQtEngine::disconnectRawNetworkFromDevice(int rawNetId, int deviceId)
{
    return m_engine->disconnectRawNetworkFromDevice(rawNetId, deviceId);
}

int ORXQtEngine::disconnectRawNetworkFromLine(int rawNetId, int line)
{
    return m_engine->disconnectRawNetworkFromLine(rawNetId, line);
}

int ORXQtEngine::disconnectRawNetworkFromRawNetwork(int rawNetId1, int rawNetId2)
{
    return m_engine->disconnectRawNetworkFromRawNetwork(rawNetId1, rawNetId2);
}

int ORXQtEngine::enableDeviceNoiseReduction(bool enable, int id)
{
    return m_engine->enableDeviceNoiseReduction(enable, id);
}

// Takes a line number, where the method above takes a device id; the same integer means different
// things to the two.
int ORXQtEngine::enableIncomingLineNoiseReduction(bool enable, int line)
{
    return m_engine->enableIncomingLineNoiseReduction(enable, line);
}

// Five ints in a row: setNetworkDeviceAudioParams(3, 16000, 16, 1, 20) means device 3, rate 16000,
// 16 bits, one channel and packetMs 20. The compiler can't catch a changed order.
int ORXQtEngine::setNetworkDeviceAudioParams(int id, int rate, int bits, int channels, int packetMs)
{
    return m_engine->setNetworkDeviceAudioParams(id, rate, bits, channels, packetMs);
}

// The port comes before the address, unlike setDefaultSipProxy and setLocalNetworkParams, which
// take the address first.
int ORXQtEngine::getNetworkClientDevice(NetworkProtocolType protocol, int port, const QString &address)
{
    return m_engine->getNetworkClientDevice(protocol, port, address);
}

// Has the same parameters as the client variant, so the method name alone selects the role.
int ORXQtEngine::getNetworkServerDevice(NetworkProtocolType protocol, int port, const QString &address)
{
    return m_engine->getNetworkServerDevice(protocol, port, address);
}

int ORXQtEngine::getRawNetworkPort(int rawNetId)
{
    return m_engine->getRawNetworkPort(rawNetId);
}

// A negative or very large number of milliseconds isn't stopped here.
int ORXQtEngine::skipRawNetworkOutgoingMilliSecs(int rawNetId, int milliseconds)
{
    return m_engine->skipRawNetworkOutgoingMilliSecs(rawNetId, milliseconds);
}

int ORXQtEngine::getAudioInputDevice(const QString &name, int rate, int bits, int channels)
{
    return m_engine->getAudioInputDevice(name, rate, bits, channels);
}

int ORXQtEngine::getAudioOutputDevice(const QString &name, int rate, int bits, int channels)
{
    return m_engine->getAudioOutputDevice(name, rate, bits, channels);
}

// Takes no rate, bits or channels, unlike getAudioInputDevice, so the caller has no say in the
// format through this call.
int ORXQtEngine::getDefaultAudioInputDevice()
{
    return m_engine->getDefaultAudioInputDevice();
}

int ORXQtEngine::getDefaultAudioOutputDevice()
{
    return m_engine->getDefaultAudioOutputDevice();
}

int ORXQtEngine::connectLineToDevice(int line, int deviceId)
{
    return m_engine->connectLineToDevice(line, deviceId);
}

int ORXQtEngine::connectDeviceToLine(int deviceId, int line)
{
    return m_engine->connectDeviceToLine(deviceId, line);
}

// Two line numbers, kept in the caller's order; connectLineToLine(1, 2) and connectLineToLine(2,
// 1) are different requests to the engine.
int ORXQtEngine::connectLineToLine(int line1, int line2)
{
    return m_engine->connectLineToLine(line1, line2);
}

int ORXQtEngine::disconnectLineFromDevice(int line, int deviceId)
{
    return m_engine->disconnectLineFromDevice(line, deviceId);
}

int ORXQtEngine::disconnectDeviceFromLine(int deviceId, int line)
{
    return m_engine->disconnectDeviceFromLine(deviceId, line);
}

int ORXQtEngine::disconnectLineFromLine(int line1, int line2)
{
    return m_engine->disconnectLineFromLine(line1, line2);
}

// Here the line comes first and the setting second, the reverse of the pause and enable methods
// below.
int ORXQtEngine::setLineIncomingVolumeLevel(int line, int percent)
{
    return m_engine->setLineIncomingVolumeLevel(line, percent);
}

int ORXQtEngine::getLineIncomingVolumeLevel(int line)
{
    return m_engine->getLineIncomingVolumeLevel(line);
}

int ORXQtEngine::getLineIncomingPeakLevel(int line, AudioChannelType channel)
{
    return m_engine->getLineIncomingPeakLevel(line, channel);
}

int ORXQtEngine::getLineOutgoingPeakLevel(int line, AudioChannelType channel)
{
    return m_engine->getLineOutgoingPeakLevel(line, channel);
}

int ORXQtEngine::pauseLineIncomingAudio(bool pause, int line)
{
    return m_engine->pauseLineIncomingAudio(pause, line);
}

int ORXQtEngine::pauseLineOutgoingAudio(bool pause, int line)
{
    return m_engine->pauseLineOutgoingAudio(pause, line);
}

// The engine's int is returned as it is, not reduced to true or false, so a caller can still tell
// apart values other than 0 and 1.
int ORXQtEngine::isIncomingAudioLinePaused(int line)
{
    return m_engine->isIncomingAudioLinePaused(line);
}

int ORXQtEngine::isOutgoingAudioLinePaused(int line)
{
    return m_engine->isOutgoingAudioLinePaused(line);
}

int ORXQtEngine::enableIncomingLineVad(bool enable, int line)
{
    return m_engine->enableIncomingLineVad(enable, line);
}

int ORXQtEngine::enableOutgoingLineVad(bool enable, int line)
{
    return m_engine->enableOutgoingLineVad(enable, line);
}

// Lines have this switch for incoming audio only, whereas VAD can be set for each direction.
int ORXQtEngine::enableIncomingLineAgc(bool enable, int line)
{
    return m_engine->enableIncomingLineAgc(enable, line);
}
