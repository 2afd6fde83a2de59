/*
 * Hands out call icons from one cache keyed by path, filled on request after registering the
 * resources and freed with the application object.
 */
#include "calls/callsresources.h"

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QtGlobal>

namespace {
// Released with the application: pictures must not outlive it.
QHash<QString, QIcon> *g_icons = nullptr;

void releaseIcons()
{
    delete g_icons;
    // Null makes a later callsIcon() build a new cache.
    g_icons = nullptr;
}
} // namespace

void initCallsResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(calls);
        return true;
    }();
    Q_UNUSED(registered);
}

const QIcon &callsIcon(const QString &path)
{
    initCallsResources();
    if (!g_icons) {
        g_icons = new QHash<QString, QIcon>;
        qAddPostRoutine(releaseIcons);
    }
    auto it = g_icons->find(path);
    if (it == g_icons->end())
        it = g_icons->insert(path, QIcon(path));
    // The reference points into the cache, so releaseIcons() invalidates it.
    return *it;
}
