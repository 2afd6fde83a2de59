/*
 * Implements the part of ORXEngine that finds devices, connects them with lines and raw network
 * endpoints, and adjusts their levels and audio processing. A call converts its text arguments to
 * QString, runs the engine method of the same name in the caller's thread, and returns the
 * engine's number as it is or its text converted back. Nothing is checked, cached or locked at
 * this level, so ranges, unknown ids and failures are settled by the engine and its result code
 * has to be looked at by the caller.
 */
#include "orxengine.h"

#include "orxcoreengine.h"
#include "stdtextconversion.h"

// Device and connection operations; texts cross as UTF-8.

namespace {

// Short names for the two conversions. The unnamed namespace gives them internal linkage, so
// another source file can define helpers of the same name without a clash at link time. A
// converted argument is a temporary that lives until the engine call returns.
QString fromStd(const std::string &text) { return StdTextConversion::fromStd(text); }
std::string toStd(const QString &text) { return StdTextConversion::toStd(text); }

} // namespace

std::list<std::string> ORXEngine::getAudioDeviceList(AudioDeviceType type)
{
    // The caller gets a separate list by value. Editing it does not affect the engine, and it does
    // not follow later changes in the devices.
    return StdTextConversion::toStdList(m_engine->getAudioDeviceList(type));
}

std::list<std::string> ORXEngine::getAudioInputDeviceList()
{
    return StdTextConversion::toStdList(m_engine->getAudioInputDeviceList());
}

std::list<std::string> ORXEngine::getAudioOutputDeviceList()
{
    return StdTextConversion::toStdList(m_engine->getAudioOutputDeviceList());
}

// The path has to be UTF-8 on Windows too, where narrow paths often come in the local code page
// and need converting first. Mind the order of the last two arguments: (path, 5, true) compiles as
// loop = true with a pause of 1, not 5.
int ORXEngine::getFileInputDevice(const std::string &path, bool loop, int pauseSeconds)
{
    return m_engine->getFileInputDevice(fromStd(path), loop, pauseSeconds);
}

int ORXEngine::getFileOutputDevice(const std::string &path)
{
    return m_engine->getFileOutputDevice(fromStd(path));
}

int ORXEngine::disposeFileInputDevice(int id)
{
    return m_engine->disposeFileInputDevice(id);
}

// Input and output files have separate dispose calls that reach different engine methods, so the
// caller has to remember which kind an id belongs to.
int ORXEngine::disposeFileOutputDevice(int id)
{
    return m_engine->disposeFileOutputDevice(id);
}

// The input id goes first, here and in disconnectDevices. Both are ints, so a swapped pair
// compiles and reaches the engine swapped.
int ORXEngine::connectDevices(int inputId, int outputId)
{
    return m_engine->connectDevices(inputId, outputId);
}

int ORXEngine::disconnectDevices(int inputId, int outputId)
{
    return m_engine->disconnectDevices(inputId, outputId);
}

std::string ORXEngine::dumpConnections(bool showEmpty)
{
    return toStd(m_engine->dumpConnections(showEmpty));
}

int ORXEngine::setDeviceVolumeLevel(int id, int percent)
{
    return m_engine->setDeviceVolumeLevel(id, percent);
}

int ORXEngine::getDeviceVolumeLevel(int id)
{
    return m_engine->getDeviceVolumeLevel(id);
}

int ORXEngine::getDevicePeakLevel(int id, AudioChannelType channel)
{
    return m_engine->getDevicePeakLevel(id, channel);
}

int ORXEngine::pauseDevice(bool pause, int id)
{
    return m_engine->pauseDevice(pause, id);
}

// An int rather than a bool, so a value other than 0 and 1 reaches the caller intact. A bare truth
// test would count any nonzero result, a negative one included, as paused.
int ORXEngine::isDevicePaused(int id)
{
    return m_engine->isDevicePaused(id);
}

int ORXEngine::enableDeviceVad(bool enable, int id)
{
    return m_engine->enableDeviceVad(enable, id);
}

// Value first, id second, the opposite of setDeviceVolumeLevel(id, percent). To give device 4 the
// value 20, call this with (20, 4); (4, 20) would address device 20.
int ORXEngine::setDeviceVadPowerThreshold(int value, int id)
{
    return m_engine->setDeviceVadPowerThreshold(value, id);
}

int ORXEngine::setDeviceVadTimeThreshold(int value, int id)
{
    return m_engine->setDeviceVadTimeThreshold(value, id);
}

int ORXEngine::enableDeviceAgc(bool enable, int id)
{
    return m_engine->enableDeviceAgc(enable, id);
}

int ORXEngine::enableExpFeature(bool enable, int id)
{
    return m_engine->enableExpFeature(enable, id);
}

int ORXEngine::setDevicesDebugLevel(LogLevelType level)
{
    return m_engine->setDevicesDebugLevel(level);
}

int ORXEngine::setDeviceDebugLevel(LogLevelType level, int id)
{
    return m_engine->setDeviceDebugLevel(level, id);
}

// In the connect and disconnect families the arguments follow the words of the name. Device 4 and
// raw endpoint 2 are passed as (4, 2) here, but as (2, 4) to connectRawNetworkToDevice.
int ORXEngine::connectDeviceToRawNetwork(int deviceId, int rawNetId)
{
    return m_engine->connectDeviceToRawNetwork(deviceId, rawNetId);
}

int ORXEngine::connectLineToRawNetwork(int line, int rawNetId)
{
    return m_engine->connectLineToRawNetwork(line, rawNetId);
}

int ORXEngine::connectRawNetworkToDevice(int rawNetId, int deviceId)
{
    return m_engine->connectRawNetworkToDevice(rawNetId, deviceId);
}

int ORXEngine::connectRawNetworkToLine(int rawNetId, int line)
{
    return m_engine->connectRawNetworkToLine(rawNetId, line);
}

// Both ids are of the same kind, so only their position tells them apart: (1, 2) and (2, 1) are
// different requests to the engine. Nothing here rejects two equal ids.
int ORXEngine::connectRawNetworkToRawNetwork(int rawNetId1, int rawNetId2)
{
    return m_engine->connectRawNetworkToRawNetwork(rawNetId1, rawNetId2);
}

int ORXEngine::disconnectDeviceFromRawNetwork(int deviceId, int rawNetId)
{
    return m_engine->disconnectDeviceFromRawNetwork(deviceId, rawNetId);
}

int ORXEngine::disconnectLineFromRawNetwork(int line, int rawNetId)
{
    return m_engine->disconnectLineFromRawNetwork(line, rawNetId);
}

int ORXEngine::disconnectRawNetworkFromDevice(int rawNetId, int deviceId)
{
    return m_engine->disconnectRawNetworkFromDevice(rawNetId, deviceId);
}

int ORXEngine::disconnectRawNetworkFromLine(int rawNetId, int line)
{
    return m_engine->disconnectRawNetworkFromLine(rawNetId, line);
}

// Keeps the order used by connectRawNetworkToRawNetwork; pass the ids as they were given there.
int ORXEngine::disconnectRawNetworkFromRawNetwork(int rawNetId1, int rawNetId2)
{
    return m_engine->disconnectRawNetworkFromRawNetwork(rawNetId1, rawNetId2);
}

int ORXEngine::enableDeviceNoiseReduction(bool enable, int id)
{
    return m_engine->enableDeviceNoiseReduction(enable, id);
}

int ORXEngine::enableIncomingLineNoiseReduction(bool enable, int line)
{
    return m_engine->enableIncomingLineNoiseReduction(enable, line);
}

// Five ints in a row, the device id first and the packet length last. A misplaced value is not
// caught by the compiler or by this method.
int ORXEngine::setNetworkDeviceAudioParams(int id, int rate, int bits, int channels, int packetMs)
{
    return m_engine->setNetworkDeviceAudioParams(id, rate, bits, channels, packetMs);
}

int ORXEngine::getNetworkClientDevice(NetworkProtocolType protocol, int port, const std::string &address)
{
    return m_engine->getNetworkClientDevice(protocol, port, fromStd(address));
}

int ORXEngine::getNetworkServerDevice(NetworkProtocolType protocol, int port, const std::string &address)
{
    return m_engine->getNetworkServerDevice(protocol, port, fromStd(address));
}

int ORXEngine::getRawNetworkPort(int rawNetId)
{
    return m_engine->getRawNetworkPort(rawNetId);
}

int ORXEngine::skipRawNetworkOutgoingMilliSecs(int rawNetId, int milliseconds)
{
    return m_engine->skipRawNetworkOutgoingMilliSecs(rawNetId, milliseconds);
}

// Only the name is converted; rate, bits and channels go to the engine as given, with no default
// filled in here.
int ORXEngine::getAudioInputDevice(const std::string &name, int rate, int bits, int channels)
{
    return m_engine->getAudioInputDevice(fromStd(name), rate, bits, channels);
}

int ORXEngine::getAudioOutputDevice(const std::string &name, int rate, int bits, int channels)
{
    return m_engine->getAudioOutputDevice(fromStd(name), rate, bits, channels);
}

int ORXEngine::getDefaultAudioInputDevice()
{
    return m_engine->getDefaultAudioInputDevice();
}

int ORXEngine::getDefaultAudioOutputDevice()
{
    return m_engine->getDefaultAudioOutputDevice();
}

int ORXEngine::connectLineToDevice(int line, int deviceId)
{
    return m_engine->connectLineToDevice(line, deviceId);
}

// Makes one engine call and does not add the reverse connection; that is a separate call to
// connectLineToDevice, with the two ids exchanged.
int ORXEngine::connectDeviceToLine(int deviceId, int line)
{
    return m_engine->connectDeviceToLine(deviceId, line);
}

int ORXEngine::connectLineToLine(int line1, int line2)
{
    return m_engine->connectLineToLine(line1, line2);
}

int ORXEngine::disconnectLineFromDevice(int line, int deviceId)
{
    return m_engine->disconnectLineFromDevice(line, deviceId);
}

int ORXEngine::disconnectDeviceFromLine(int deviceId, int line)
{
    return m_engine->disconnectDeviceFromLine(deviceId, line);
}

int ORXEngine::disconnectLineFromLine(int line1, int line2)
{
    return m_engine->disconnectLineFromLine(line1, line2);
}

// The percentage is not clamped here, so a value below 0 or above 100 is passed on to the engine.
int ORXEngine::setLineIncomingVolumeLevel(int line, int percent)
{
    return m_engine->setLineIncomingVolumeLevel(line, percent);
}

int ORXEngine::getLineIncomingVolumeLevel(int line)
{
    return m_engine->getLineIncomingVolumeLevel(line);
}

int ORXEngine::getLineIncomingPeakLevel(int line, AudioChannelType channel)
{
    return m_engine->getLineIncomingPeakLevel(line, channel);
}

int ORXEngine::getLineOutgoingPeakLevel(int line, AudioChannelType channel)
{
    return m_engine->getLineOutgoingPeakLevel(line, channel);
}

int ORXEngine::pauseLineIncomingAudio(bool pause, int line)
{
    return m_engine->pauseLineIncomingAudio(pause, line);
}

int ORXEngine::pauseLineOutgoingAudio(bool pause, int line)
{
    return m_engine->pauseLineOutgoingAudio(pause, line);
}

int ORXEngine::isIncomingAudioLinePaused(int line)
{
    return m_engine->isIncomingAudioLinePaused(line);
}

int ORXEngine::isOutgoingAudioLinePaused(int line)
{
    return m_engine->isOutgoingAudioLinePaused(line);
}

int ORXEngine::enableIncomingLineVad(bool enable, int line)
{
    return m_engine->enableIncomingLineVad(enable, line);
}

// A separate engine switch from the incoming one: changing the VAD for both directions of a line
// takes two calls, each with its own result.
int ORXEngine::enableOutgoingLineVad(bool enable, int line)
{
    return m_engine->enableOutgoingLineVad(enable, line);
}

int ORXEngine::enableIncomingLineAgc(bool enable, int line)
{
    return m_engine->enableIncomingLineAgc(enable, line);
}
