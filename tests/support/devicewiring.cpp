/*
 * Connects an input device to an output device for a test, with a time limit on each wait for
 * their threads.
 */
#include "devicewiring.h"

#include "virtualinputdevice.h"
#include "virtualoutputdevice.h"

#include <QElapsedTimer>
#include <QThread>

namespace DeviceWiring {

bool connectDevices(VirtualInputDevice* in, VirtualOutputDevice* out)
{
    for (VirtualDevice* d : {static_cast<VirtualDevice*>(in), static_cast<VirtualDevice*>(out)}) {
        if (!d->isRunning())
            d->start();
    }
    QElapsedTimer t;
    t.start();
    while (!(in->isDeviceRunning() && out->isDeviceRunning())) {
        if (t.elapsed() > 5000)
            return false;
        QThread::msleep(1);
    }
    if (out->registerVid(in) != 0)
        return false;
    // Set before the streams start; a later store could overwrite the output's clearing of the
    // flag and make the wait below time out.
    out->CDOPPending.store(true);
    if (in->startStream() != 0 || out->startStream() != 0)
        return false;
    t.restart();
    while (out->CDOPPending.load() && t.elapsed() < 10000)
        QThread::msleep(10);
    return !out->CDOPPending.load();
}

} // namespace DeviceWiring
