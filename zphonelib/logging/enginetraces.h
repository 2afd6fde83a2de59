#pragma once

#include <QLoggingCategory>

// The engine's debug traces (rings, device threads, SDP, SIP events, codec
// lists, ...): meant for a developer, so they are off unless switched on
// through the logging rules, for instance
//     QT_LOGGING_RULES="zelvano.engine.*.debug=true"        the whole engine
//     QT_LOGGING_RULES="zelvano.engine.media.debug=true"    only the media
// The engine's log files do not depend on them.
namespace EngineTraces {

inline const QLoggingCategory &core()
{
    static const QLoggingCategory category("zelvano.engine.core", QtInfoMsg);
    return category;
}

inline const QLoggingCategory &sip()
{
    static const QLoggingCategory category("zelvano.engine.sip", QtInfoMsg);
    return category;
}

inline const QLoggingCategory &media()
{
    static const QLoggingCategory category("zelvano.engine.media", QtInfoMsg);
    return category;
}

inline const QLoggingCategory &codecs()
{
    static const QLoggingCategory category("zelvano.engine.codecs", QtInfoMsg);
    return category;
}

} // namespace EngineTraces
