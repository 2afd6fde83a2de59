/*
 * Anchors the virtual destructor, through which derived reporters can be deleted by base pointer.
 */
#include "crashreporter.h"

CrashReporter::~CrashReporter() = default;
