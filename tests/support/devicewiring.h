#pragma once

class VirtualInputDevice;
class VirtualOutputDevice;

namespace DeviceWiring {

// What the engine does to connect two devices: both threads running, the
// input registered in a mixing slot of the output, both streams started, then
// a wait until the output's thread has taken the new input. False when a step
// fails or a wait passes its bound.
bool connectDevices(VirtualInputDevice* in, VirtualOutputDevice* out);

} // namespace DeviceWiring
