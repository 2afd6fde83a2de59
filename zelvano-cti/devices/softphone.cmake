# The softphone: the wrapper over the engine library (start-up, account,
# sound devices and tones, volumes, call control) and the headset event
# bridge.
zelvano_add_area(softphone
    SOURCES
    softphone.cmake
    zpaccount.cpp zpaccount.h
    zpengine.cpp zpengine.h
    zpengine_calls.cpp
    zpengine_devices.cpp
    zpengine_events.cpp
    zpengine_tones.cpp
    zpengine_volumes.cpp
    zengineshutdown.cpp zengineshutdown.h
    myspokesintegration.cpp myspokesintegration.h
    ../settings/zaudiodevice.h
    ../settings/zaudiodeviceprovider.h
    LIBS zphonelib zelvano_inifile zelvano_headset zelvano_endpointvolume)
