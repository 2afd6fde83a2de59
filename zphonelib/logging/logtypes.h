#ifndef LOGTYPES_H
#define LOGTYPES_H

// Log levels of the engine's logging interface. The words of the settings
// key "log/loglevel" name the same values. The type is a plain int: callers
// pass any int as a level, and every value between the named ones (and
// beyond them) must stay a valid value of the type.
enum LogLevelType : int {
    LOG_OFF_AND_ERASE = -1,   // off, and the writer concerned is stopped and its file deleted
    LOG_OFF = 0,
    LOG_DEBUG = 1,
    LOG_INFO = 2,
    LOG_WARNING = 3,
    LOG_CRITICAL = 4
};

// The module loggers whose threshold the engine's logging interface sets.
enum ModuleNameType {
    MODULE_CORE = 0,
    MODULE_SIP = 1,
    MODULE_CODEC_FACTORY = 2,
    MODULE_SETTINGS = 3,
    MODULE_LINES = 4,
    MODULE_ALL = 5
};

#endif // LOGTYPES_H
