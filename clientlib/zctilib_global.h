/*
 * Marks library symbols for export when ZCTILIB_BUILDING is defined, otherwise for import.
 */
#ifndef ZCTILIB_GLOBAL_H
#define ZCTILIB_GLOBAL_H

#include <QtGlobal>

#if defined(ZCTILIB_BUILDING)
#define ZCTILIB_EXPORT Q_DECL_EXPORT
#else
#define ZCTILIB_EXPORT Q_DECL_IMPORT
#endif

#endif // ZCTILIB_GLOBAL_H
