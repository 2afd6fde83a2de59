# Desk-phone control and local servers: the desk-phone interface (HTTP key
# presses and settings, CSTA call control, the call registry), the Action
# URL listener for the phone's callbacks, and the AMI-style call-request
# server for dialers on this PC.
zelvano_add_area(deskphone
    SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/actionurlevent.cpp ${CMAKE_CURRENT_LIST_DIR}/actionurlevent.h
    ${CMAKE_CURRENT_LIST_DIR}/actionurlserver.cpp ${CMAKE_CURRENT_LIST_DIR}/actionurlserver.h
    ${CMAKE_CURRENT_LIST_DIR}/amiproxyserver.cpp ${CMAKE_CURRENT_LIST_DIR}/amiproxyserver.h
    ${CMAKE_CURRENT_LIST_DIR}/httpchallenge.cpp ${CMAKE_CURRENT_LIST_DIR}/httpchallenge.h
    ${CMAKE_CURRENT_LIST_DIR}/phoneapi.cpp ${CMAKE_CURRENT_LIST_DIR}/phoneapi.h
    ${CMAKE_CURRENT_LIST_DIR}/phonehttpreply.cpp ${CMAKE_CURRENT_LIST_DIR}/phonehttpreply.h
    ${CMAKE_CURRENT_LIST_DIR}/phonenetworkaccess.cpp ${CMAKE_CURRENT_LIST_DIR}/phonenetworkaccess.h
    ${CMAKE_CURRENT_LIST_DIR}/snomcall.h
    ${CMAKE_CURRENT_LIST_DIR}/snomcsta.cpp ${CMAKE_CURRENT_LIST_DIR}/snomcsta.h
    ${CMAKE_CURRENT_LIST_DIR}/snomphoneapi.cpp ${CMAKE_CURRENT_LIST_DIR}/snomphoneapi.h
    ${CMAKE_CURRENT_LIST_DIR}/snomphoneapi_calls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/snomphoneapi_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/snomreply.cpp ${CMAKE_CURRENT_LIST_DIR}/snomreply.h
    LIBS zctilib)
