/*
 * Receives the message callbacks of ALSA and JACK, where built in, and writes their text to one
 * shared logger. The callbacks pass through forward, which holds the same mutex while logging as
 * routeTo and stopRoutingTo do while changing the logger. Once stopRoutingTo returns, no message
 * is therefore still using that logger.
 */
#include "soundlibrarymessages.h"

#include "internallogger.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <cstdarg>
#include <cstdio>

#ifdef ZPHONELIB_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef ZPHONELIB_HAVE_JACK
#include <jack/jack.h>
#endif

namespace {

QMutex &soundMessagesMutex()
{
    static QMutex mutex;
    return mutex;
}

InternalLogger *soundMessagesLog = nullptr;
bool soundMessageHandlersSet = false;

#ifdef ZPHONELIB_HAVE_ALSA
void alsaMessage(const char *file, int line, const char *function, int err, const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char whole[768];
    if (err != 0)
        std::snprintf(whole, sizeof whole, "%s:%d:(%s) %s: %s", file, line, function, text, snd_strerror(err));
    else
        std::snprintf(whole, sizeof whole, "%s:%d:(%s) %s", file, line, function, text);
    SoundLibraryMessages::forward("ALSA", whole);
}
#endif

#ifdef ZPHONELIB_HAVE_JACK
void jackMessage(const char *text)
{
    SoundLibraryMessages::forward("JACK", text);
}
#endif

} // namespace

void SoundLibraryMessages::routeTo(InternalLogger *logger)
{
    QMutexLocker locker(&soundMessagesMutex());
    soundMessagesLog = logger;
    // The handlers stay installed for good; later calls only swap the logger.
    if (soundMessageHandlersSet)
        return;
    soundMessageHandlersSet = true;
#ifdef ZPHONELIB_HAVE_ALSA
    snd_lib_error_set_handler(&alsaMessage);
#endif
#ifdef ZPHONELIB_HAVE_JACK
    jack_set_error_function(&jackMessage);
    jack_set_info_function(&jackMessage);
#endif
}

void SoundLibraryMessages::stopRoutingTo(InternalLogger *logger)
{
    QMutexLocker locker(&soundMessagesMutex());
    // After routeTo(B), a late stopRoutingTo(A) must leave B in place.
    if (soundMessagesLog == logger)
        soundMessagesLog = nullptr;
}

void SoundLibraryMessages::forward(const char *library, const char *text)
{
    QByteArray line(text ? text : "");
    line.replace('\n', ' ');
    // The lock is held during log(), so the logger must not call back into this class: the mutex
    // is not recursive.
    QMutexLocker locker(&soundMessagesMutex());
    if (soundMessagesLog)
        soundMessagesLog->log(InternalLogger::Debug, "[%s] %s", library, line.trimmed().constData());
}
