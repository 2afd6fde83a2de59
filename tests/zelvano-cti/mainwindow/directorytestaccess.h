#pragma once

#include "mainwindow/zpgui.h"
#include "testwaits.h"

#include <QIcon>
#include <QMovie>
#include <QStandardItemModel>
#include <QTest>

// The directory tests' view of the window: models, records and the state
// the context menus read.
class ZPGuiDirectoryTestAccess
{
public:
    explicit ZPGuiDirectoryTestAccess(ZPGui *gui) : g(gui) {}

    QStandardItemModel *extensions() const { return g->m_extensionsModel; }
    QStandardItemModel *contacts() const { return g->m_contactsModel; }
    // The call log the window shows.
    QStandardItemModel *callLog() const { return g->m_cdrModel; }
    // Hands a call log to the window as the CTI library does and waits
    // until the window shows it (it is decorated off the GUI thread first).
    bool showCallLog(QStandardItemModel *model)
    {
        g->recvdCdr(model);
        return QTest::qWaitFor([this, model] { return g->m_cdrModel == model; }, TestWaits::kEventMs);
    }
    QMap<unsigned long long, ZctiExtenDetails> records() const { return g->m_extensionsMap; }
    QIcon lamp(const QString &name) const
    {
        const QMap<QString, const QIcon *> icons = {{"green", &g->m_iconLedGreen}, {"red", &g->m_iconLedRed},
                                                    {"gray", &g->m_iconLedGray}, {"orange", &g->m_iconLedOrange},
                                                    {"blue", &g->m_iconLedBlue}};
        return icons.contains(name) ? *icons.value(name) : QIcon();
    }
    QMovie *blinkMovie() const { return g->m_blinkMovie; }
    QTimer *extSearchTimer() const { return g->m_extSearchTimer; }
    void setMode(int mode) { g->m_clientMode = mode; }
    void setRoleFlags(int flags) { g->m_ccRoleFlags = flags; }
    void setBookedExtension(int exten) { g->m_bookedExtension = exten; }
    int bookedExtension() const { return g->m_bookedExtension; }
    void setActiveLineId(qulonglong line) { g->m_activeLineId = line; }
    void setTransferPending(bool pending) { g->m_transferPending = pending; }
    void addActiveLineEntry(qulonglong line) { g->m_activeLinesMap.insert(line, nullptr); }
    void clearActiveLineEntries() { g->m_activeLinesMap.clear(); }
    QSharedPointer<ContactDetails> resolve(const QString &number) { return g->resolveContactNumber(number); }
    bool isExtenNum(const QString &number) { return g->isExtenNum(number); }

    template<typename T>
    T *widget(const char *name) const { return g->findChild<T *>(QLatin1String(name)); }

private:
    ZPGui *g;
};
