#pragma once

#include "devicewiring.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

class MoIpLine;
class VirtualInputDevice;
class VirtualOutputDevice;

// Helpers shared by the RTP device tests: the engine's local address, WAV
// files, device connections as the engine makes them, the codec binding of a
// negotiated line and signal measures.
namespace RtpCallFixture {

// Points the engine settings at this local address (a folder of the caller
// holds the settings file).
bool useLocalAddress(const QTemporaryDir& dir, const QString& address);

QByteArray wav16(const std::vector<int>& samples);
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
// The 16-bit samples of a recording made by the WAV recorder; empty when
// the file is not a complete recording.
std::vector<int> recordedSamples(const QString& path);
// The 16-bit samples the WAV recorder has written so far to a recording it
// is still making (whose header does not yet give its size): what reached
// the file, which the recorder writes through a buffer of its own.
std::vector<int> samplesRecordedSoFar(const QString& path);

// Keeps only the payload types given (and telephone-event 101) on the m= line
// of an SDP offer.
QString restrictOffer(const QString& sdp, const QString& payloadTypes);
// Replaces the RTP port of the m= line.
QString replacePort(const QString& sdp, uint16_t port);

// A codec for the line's negotiated parameters bound to both RTP devices.
bool bindLineCodec(MoIpLine& line);

// What the engine does to connect and disconnect devices: threads running,
// slot registered, streams started, the output device took the change.
using DeviceWiring::connectDevices;
void disconnectDevices(VirtualInputDevice* in, VirtualOutputDevice* out);
// Starts a device's thread and stream without connecting it.
bool startAlone(VirtualInputDevice* device);
bool startAlone(VirtualOutputDevice* device);
void stopAlone(VirtualInputDevice* device);
void stopAlone(VirtualOutputDevice* device);

// Removes every run of at least minRun samples no louder than quiet: the
// silence played while the jitter buffer fills, and what the sender coded
// before its input had audio (A-law and the compressing codecs do not decode
// silence to exact zeros).
std::vector<int> withoutSilence(const std::vector<int>& samples, size_t minRun, int quiet);
// Signal-to-noise ratio in dB of got against expected: the median over the
// 20 ms blocks of got, each compared at its best place in expected (the
// first within maxLag samples of the start, the others within maxLag of
// where the previous block ended).
double medianBlockSnrDb(const std::vector<int>& expected, const std::vector<int>& got, size_t maxLag);
// A tone mix that never comes near zero at the packet's energy scale.
std::vector<int> testSignal(size_t count);

} // namespace RtpCallFixture
