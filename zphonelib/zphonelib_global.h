#ifndef ZPHONELIB_GLOBAL_H
#define ZPHONELIB_GLOBAL_H

#include <QtGlobal>

// Only the engine facades are exported from the shared library; every other
// class of the engine stays hidden.
#if defined(ZPHONELIB_BUILDING)
#  define ZPHONELIB_EXPORT Q_DECL_EXPORT
#else
#  define ZPHONELIB_EXPORT Q_DECL_IMPORT
#endif

#endif // ZPHONELIB_GLOBAL_H
