# Helpers that declare tests and benchmarks the same way everywhere.
#
#   zelvano_add_qt_test(NAME SOURCES a.cpp ... LIBS lib ... [LABELS l ...]
#                       [ENVIRONMENT K=V ...] [TIMEOUT s] [RUN_SERIAL])
#       A Qt Test executable; runs on the offscreen platform. Not built in the
#       ThreadSanitizer build (Debian's Qt is not instrumented).
#
#   zelvano_add_plain_test(NAME SOURCES ... LIBS ... [GTEST] ...)
#       A Qt-free test (GoogleTest when GTEST is given). Built in every build,
#       including the ThreadSanitizer one.
#
#   zelvano_add_benchmark(NAME SOURCES ... LIBS ...)
#       A Google Benchmark executable; built, never run by CTest.
#
# zelvano_add_qt_test_support() makes, in the folder whose compile options the
# tests use: zelvano_test_waits, the folder of the suite's bound for waits
# (tests/support/testwaits.h), which every file of a Qt test program
# includes first; zelvano_test_offscreen,
# compiled once and linked into every Qt test program (under LeakSanitizer it
# keeps the offscreen platform's screens out of the leak report); and
# zelvano_test_home, linked into every test program of both kinds: the
# program runs with a fresh home folder of its own (HOME), made before
# anything of it runs and removed at its end, so no test writes into the real
# home, also one that forgets to set HOME.

set(ZELVANO_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/lsan.supp")
set(ZELVANO_TSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/tsan.supp")

# The longest tests with their run time in seconds in the sanitizer build
# (measured on 8 cores): ctest starts them first, so that a
# parallel run does not end waiting on one of them. Other tests keep ctest's
# own order.
set(ZELVANO_LONG_TESTS
    tst_siphandler 82
    tst_enginesip 57
    tst_softphonewindow_peers 54
    tst_engine_e2e 38
    test_devapi 35
    tst_softphonewindow_calls 33
    tst_supervisorpanel 31
    test_ctideadaddress 30
    tst_callapirefusals 27
    tst_softphonewindow_failedstart 26
    tst_directoryslots 26
    tst_zpengine_calls 24
    tst_snomphoneapi 18
    test_sounddevices 17
    tst_softphonewindow_logoff 17
    tst_windowcalls 16
    test_rtpcall 16
    tst_zpguisession 15
    tst_servicecodes 15
    tst_zpengine_devices 15
    test_media_wavdevices 15
    tst_zpguilanguage 15
    tst_dispatcher 14
    tst_windowonscreen 14
    test_orxcoreengine 14
    tst_malformedsip 13
    tst_callapisip 12
    tst_windowchat 12)

function(_zelvano_test_env out)
    # Qt Test kills a test function after five minutes, its guard against a
    # hang. A function of many rows, each waiting on real peers, can take
    # longer than that while making progress on two cores shared with other
    # work under the sanitizers; CTest's own time-out (900 s) already stops a
    # program that hangs, so Qt's guard is set just inside it.
    set(env "QTEST_FUNCTION_TIMEOUT=840000" ${ARGN})
    if(ZELVANO_ASAN_UBSAN)
        list(APPEND env
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
            "LSAN_OPTIONS=suppressions=${ZELVANO_LSAN_SUPPRESSIONS}:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
    if(ZELVANO_TSAN)
        list(APPEND env "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${ZELVANO_TSAN_SUPPRESSIONS}")
    endif()
    set(${out} "${env}" PARENT_SCOPE)
endfunction()

function(_zelvano_register_test name)
    cmake_parse_arguments(T "RUN_SERIAL" "TIMEOUT" "LABELS;ENVIRONMENT" ${ARGN})
    # Only a hung test reaches it: a test's own waits end as soon as what
    # they wait for comes, and on two busy cores under the sanitizers the
    # slowest programs of the suite take several minutes.
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 900)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    _zelvano_test_env(env ${T_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}"
        ENVIRONMENT "${env}")
    if(T_RUN_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    list(FIND ZELVANO_LONG_TESTS ${name} at)
    if(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 1")
        list(GET ZELVANO_LONG_TESTS ${at} cost)
        set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
endfunction()

function(zelvano_add_qt_test_support)
    add_library(zelvano_test_home OBJECT "${CMAKE_SOURCE_DIR}/tests/support/privatehome.cpp")
    add_library(zelvano_test_waits INTERFACE)
    target_include_directories(zelvano_test_waits INTERFACE "${CMAKE_SOURCE_DIR}/tests/support")
    if(NOT ZELVANO_WITH_QT)
        return()
    endif()
    add_library(zelvano_test_offscreen OBJECT "${CMAKE_SOURCE_DIR}/tests/support/offscreenleaks.cpp")
    target_link_libraries(zelvano_test_offscreen PUBLIC Qt5::Gui)
    if(ZELVANO_ASAN_UBSAN)
        find_path(ZELVANO_ALSA_PLUGIN_DIR libasound_module_pcm_pulse.so
            PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/alsa-lib" /usr/lib/alsa-lib /usr/lib64/alsa-lib
            NO_DEFAULT_PATH)
        add_library(zelvano_test_alsa_resident OBJECT "${CMAKE_SOURCE_DIR}/tests/support/alsapluginsresident.cpp")
        if(ZELVANO_ALSA_PLUGIN_DIR)
            target_compile_definitions(zelvano_test_alsa_resident PRIVATE
                ZELVANO_ALSA_PLUGIN_DIR="${ZELVANO_ALSA_PLUGIN_DIR}")
        endif()
        target_link_libraries(zelvano_test_alsa_resident PUBLIC ${CMAKE_DL_LIBS})
        # The file need not exist here: without it the test loads nothing.
        add_library(zelvano_test_gl_resident OBJECT "${CMAKE_SOURCE_DIR}/tests/support/gldriverresident.cpp")
        target_compile_definitions(zelvano_test_gl_resident PRIVATE
            ZELVANO_DRI_DRIVER="/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri/swrast_dri.so")
        target_link_libraries(zelvano_test_gl_resident PUBLIC ${CMAKE_DL_LIBS})
    endif()
endfunction()

# A test program that makes windows on an X server (Xvfb): under LeakSanitizer
# it keeps Mesa's software GL driver loaded (tests/support/
# gldriverresident.cpp), for the same reason as the ALSA plugins below.
function(zelvano_test_keeps_gl_driver name)
    if(ZELVANO_ASAN_UBSAN)
        target_link_libraries(${name} PRIVATE zelvano_test_gl_resident)
    endif()
endfunction()

# A test program that lists real sound cards through ALSA: under
# LeakSanitizer it keeps ALSA's plugins loaded (tests/support/
# alsapluginsresident.cpp), so that what they allocate while loading stays
# reachable instead of being reported with stacks no suppression can name.
function(zelvano_test_keeps_alsa_plugins name)
    if(ZELVANO_ASAN_UBSAN)
        target_link_libraries(${name} PRIVATE zelvano_test_alsa_resident)
    endif()
endfunction()

function(zelvano_add_qt_test name)
    if(NOT ZELVANO_WITH_QT)
        return()
    endif()
    cmake_parse_arguments(T "RUN_SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
    target_link_libraries(${name} PRIVATE Qt5::Test zelvano_test_waits zelvano_test_offscreen zelvano_test_home
        ${T_LIBS})
    # The test's own files (not the generated ones, which need no waits and
    # would only parse Qt Test's header once more) see the suite's waits
    # first.
    set(waits "${CMAKE_SOURCE_DIR}/tests/support/testwaits.h")
    foreach(source IN LISTS T_SOURCES)
        get_source_file_property(options ${source} COMPILE_OPTIONS)
        if(source MATCHES "\\.cpp$" AND NOT "${waits}" IN_LIST options)
            set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -include "${waits}")
        endif()
    endforeach()
    set(extra)
    if(T_RUN_SERIAL)
        list(APPEND extra RUN_SERIAL)
    endif()
    _zelvano_register_test(${name} TIMEOUT "${T_TIMEOUT}" LABELS qt ${T_LABELS}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${T_ENVIRONMENT} ${extra})
endfunction()

function(zelvano_add_plain_test name)
    cmake_parse_arguments(T "GTEST;RUN_SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE zelvano_test_home ${T_LIBS})
    if(T_GTEST)
        find_package(GTest REQUIRED)
        target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    endif()
    set(extra)
    if(T_RUN_SERIAL)
        list(APPEND extra RUN_SERIAL)
    endif()
    _zelvano_register_test(${name} TIMEOUT "${T_TIMEOUT}" LABELS qtfree ${T_LABELS}
        ENVIRONMENT ${T_ENVIRONMENT} ${extra})
endfunction()

function(zelvano_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${B_SOURCES})
    set_target_properties(${name} PROPERTIES
        AUTOMOC ON
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()

# Adds every immediate sub-folder of the current folder that has a
# CMakeLists.txt, so areas can add their test folders without touching a
# shared list.
function(zelvano_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
