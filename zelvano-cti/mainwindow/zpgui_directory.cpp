#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgchattab.h"
#include "directory/contactfilterproxymodel.h"
#include "directory/contactitemdelegate.h"
#include "directory/customtreeview.h"
#include "directory/directoryroles.h"
#include "directory/extenfavouritefilterproxymodel.h"
#include "directory/extenfilterproxymodel.h"
#include "directory/extenitemdelegate.h"
#include "directory/extensionrows.h"
#include "settings/zsettingsdialog.h"
#include "supervisor/zspmainwidget.h"
#include "zctilib.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMovie>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringBuilder>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QVector>

#include <memory>
#include <utility>

namespace {

// The rows of a contact list whose texts size its name columns.
constexpr int ContactRowsMeasured = 500;

int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Sets an icon only when it differs, so an unchanged lamp does not make
// the views and proxies look at the row again.
void setIconOnce(QStandardItem *item, const QIcon &icon)
{
    if (item->icon().cacheKey() != icon.cacheKey())
        item->setIcon(icon);
}

} // namespace

// The translated presence texts, looked up once per update instead of once
// per row.
struct ZPGui::PresenceTexts
{
    QString ctiOn, ctiBusy, ctiOff;
    QString spokenOn, spokenBusy, spokenOff;
    QString lamps[7];
    QString remote, favourite;

    static PresenceTexts current()
    {
        PresenceTexts t;
        t.ctiOn = tr("ZCTI collegato");
        t.ctiBusy = tr("ZCTI occupato");
        t.ctiOff = tr("ZCTI non collegato");
        // The spoken descriptions name the product as it is pronounced.
        for (auto pair : {std::make_pair(&t.ctiOn, &t.spokenOn), std::make_pair(&t.ctiBusy, &t.spokenBusy),
                          std::make_pair(&t.ctiOff, &t.spokenOff)})
            *pair.second = QString(*pair.first).replace(QLatin1String("ZCTI"), QLatin1String("REROVA"));
        t.lamps[0] = tr("Interno libero");
        t.lamps[1] = tr("Interno in conversazione");
        t.lamps[2] = tr("Interno occupato");
        t.lamps[3] = tr("Stato dell'interno non disponibile");
        t.lamps[4] = tr("L'interno sta squillando");
        t.lamps[5] = tr("Interno in attesa");
        t.lamps[6] = tr("Stato Interno non disponibile");
        t.remote = tr("Interno remoto");
        t.favourite = tr("Preferito");
        return t;
    }
    const QString &cti(const QString &logged) const
    {
        return logged == QLatin1String("true") ? ctiOn : logged == QLatin1String("busy") ? ctiBusy : ctiOff;
    }
    const QString &spokenCti(const QString &logged) const
    {
        return logged == QLatin1String("true") ? spokenOn : logged == QLatin1String("busy") ? spokenBusy : spokenOff;
    }
    // The tooltip of a lamp state (0, 1, 2, 4, 8, 16, -1).
    const QString &lampTip(int state) const
    {
        switch (state) {
        case 0:
            return lamps[0];
        case 1:
            return lamps[1];
        case 2:
            return lamps[2];
        case 4:
            return lamps[3];
        case 8:
            return lamps[4];
        case 16:
            return lamps[5];
        default:
            return lamps[6];
        }
    }
};

void ZPGui::initExtensionsModel()
{
    initExtensionsModel({});
}

void ZPGui::initExtensionsModel(const QVector<QList<QStandardItem *>> &rows)
{
    // Emptying the model already takes the views' columns away.
    keepHeaderState(tvExtensions, ExtensionRows::ColumnCount);
    keepHeaderState(tvFavourites, ExtensionRows::ColumnCount);
    if (!m_extensionsModel)
        m_extensionsModel = new QStandardItemModel(this);
    // The rows go in while no proxy and no view watch the model, and the
    // new proxies then take it whole: appended through both filter proxies
    // and both views, each row cost a pass of their own, minutes for a long
    // list.
    if (m_extenProxy)
        m_extenProxy->setSourceModel(nullptr);
    if (m_favouritesProxy)
        m_favouritesProxy->setSourceModel(nullptr);
    m_muxExtenModel.lock(Q_FUNC_INFO);
    m_extensionsModel->clear();
    ExtensionRows::setHeaders(m_extensionsModel);
    for (const QList<QStandardItem *> &row : rows)
        m_extensionsModel->appendRow(row);
    m_muxExtenModel.unlock(Q_FUNC_INFO);
    m_extensionRows.clear();
    m_extensionRowsIndexed = 0;

    // The views let go of the old proxies before they are deleted.
    QSortFilterProxyModel *oldExten = m_extenProxy;
    QSortFilterProxyModel *oldFavourites = m_favouritesProxy;
    m_extenProxy = new ExtenFilterProxyModel(DirectoryRoles::SearchText, this);
    m_extenProxy->setSourceModel(m_extensionsModel);
    m_favouritesProxy = new ExtenFavouriteFilterProxyModel(DirectoryRoles::Favourite, this);
    m_favouritesProxy->setSourceModel(m_extensionsModel);
    // Filtered and sorted as the views show them before the views take
    // them: the favourites proxy sorts its few rows instead of every one,
    // and the views find their order made.
    m_favouritesProxy->setFilterFixedString(QStringLiteral("F"));
    m_extenProxy->setFilterRegularExpression(
        QRegularExpression(txtExtSearch->text(), QRegularExpression::CaseInsensitiveOption));
    m_extenProxy->sort(tvExtensions->header()->sortIndicatorSection(), tvExtensions->header()->sortIndicatorOrder());
    m_favouritesProxy->sort(tvFavourites->header()->sortIndicatorSection(),
                            tvFavourites->header()->sortIndicatorOrder());
    // A view keeps the selection model of its old model: it goes too.
    QItemSelectionModel *oldSelections[] = {tvExtensions->selectionModel(), tvFavourites->selectionModel()};
    tvExtensions->setModel(m_extenProxy);
    tvFavourites->setModel(m_favouritesProxy);
    for (QItemSelectionModel *selection : oldSelections)
        delete selection;
    delete oldExten;
    delete oldFavourites;
    resetExtensionsTables(tvExtensions);
    resetExtensionsTables(tvFavourites);
}

void ZPGui::keepHeaderState(QTreeView *view, int columns)
{
    // A new model gives the view a header laid out anew: what the user made
    // of the columns is taken before.
    if (view->header()->count() == columns)
        m_keptHeaderStates.insert(view, view->header()->saveState());
}

void ZPGui::restoreHeaderState(QTreeView *view)
{
    // The columns as the user left them: before the list was rebuilt, else
    // (a view laid out again with its model) as they are, else at the last
    // quit.
    QByteArray state = m_keptHeaderStates.take(view);
    if (state.isEmpty() && m_laidOutViews.contains(view))
        return;
    m_laidOutViews.insert(view);
    if (state.isEmpty())
        m_settingsDialog->restoreTabState(view);
    else
        view->header()->restoreState(state);
}

void ZPGui::resetExtensionsTables(CustomTreeView *view)
{
    // Every row is as high as the delegate's one row height; saying so spares
    // the view from asking every cell of every row again when the lamps of
    // many rows change at once.
    view->setUniformRowHeights(true);
    QHeaderView *header = view->header();
    const bool laidOut = m_laidOutViews.contains(view) && !m_keptHeaderStates.contains(view);
    if (header->count() != ExtensionRows::ColumnCount) {
        header->setSortIndicator(2, Qt::AscendingOrder);
        return;
    }
    if (!laidOut) {
        header->setSortIndicator(2, Qt::AscendingOrder);
        const int widths[] = {25, 25, 50, 80};
        for (int c = 0; c < 4; ++c)
            header->resizeSection(c, widths[c]);
        restoreHeaderState(view);
    }
    // The names and the company take the room; the star keeps a column just
    // wide enough for itself and its title. (The last section used to
    // stretch: the star's column took all the room and the company stayed
    // cut at any width.)
    header->setStretchLastSection(false);
    for (int c : {0, 1, 7})
        header->setSectionResizeMode(c, QHeaderView::Fixed);
    for (int c = 2; c <= 4; ++c)
        header->setSectionResizeMode(c, QHeaderView::Interactive);
    header->setSectionResizeMode(ExtensionRows::CompanyColumn, QHeaderView::Stretch);
    header->resizeSection(0, 25);
    header->resizeSection(1, 25);
    header->resizeSection(ExtensionRows::FavouriteColumn, qMax(10, header->sectionSizeHint(ExtensionRows::FavouriteColumn)));
    view->setColumnHidden(ExtensionRows::UnitColumn, true);
    // No phone states without a phone: the column is hidden from the first
    // layout on, not only once a list has come (its empty "T" title stood
    // there until the login and then went).
    view->setColumnHidden(ExtensionRows::StateColumn, m_clientMode == CtiOnly);
    view->setItemDelegate(view->objectName() == QLatin1String("tvFavourites") ? m_favouritesDelegate : m_extenDelegate);
    view->collapseAll();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ZPGui::resetContactTables(CustomTreeView *view)
{
    view->setItemDelegate(m_contactDelegate);
    QHeaderView *header = view->header();
    const bool laidOut = m_laidOutViews.contains(view) && !m_keptHeaderStates.contains(view);
    if (!laidOut)
        header->setSortIndicator(2, Qt::AscendingOrder);
    if (header->count() != 5)
        return;
    bool detailsStretched = false;
    bool fitNames = false;
    if (!laidOut) {
        for (int c = 1; c <= 4; ++c)
            header->resizeSection(c, header->defaultSectionSize());
        restoreHeaderState(view);
        // A state stored while the details stretched holds the width the
        // window gave them, not one the user chose.
        detailsStretched = header->sectionResizeMode(4) == QHeaderView::Stretch;
        // Names and details at the header's one default width (the details
        // stretching as the last column) are no one's choice either: none
        // stored, or stored so by earlier versions.
        fitNames = header->sectionSize(1) == header->defaultSectionSize()
            && header->sectionSize(2) == header->defaultSectionSize()
            && (header->stretchLastSection() || header->sectionSize(4) == header->defaultSectionSize());
    }
    // The company takes the room; the details (the company's unit) keep the
    // width of the names. (Both used to share it: the company was cut at the
    // window's first size while the details had room to spare.)
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 25);
    for (int c : {1, 2, 4})
        header->setSectionResizeMode(c, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    if (detailsStretched)
        header->resizeSection(4, header->defaultSectionSize());
    if (fitNames) {
        // Until fitted, the details keep the default width too (they no
        // longer stretch as the last column).
        header->resizeSection(4, header->defaultSectionSize());
        m_contactNamesFitPending = true;
        fitContactNames();
    }
    view->collapseAll();
}

void ZPGui::fitContactNames()
{
    // The first and last names and the details as wide as their texts (a
    // quarter of the view at most), so the company has the rest: at the
    // window's first size every column had the same 100 pixels, and the
    // company, which holds its unit too, was cut ("Arancio Trasport...").
    // Done once the view is shown: a view on a page not shown yet has not
    // had its width.
    QHeaderView *header = tvContacts->header();
    const QAbstractItemModel *model = tvContacts->model();
    if (!m_contactNamesFitPending || !tvContacts->isVisible() || !m_contactDelegate || !model
        || header->count() != 5)
        return;
    m_contactNamesFitPending = false;
    // Widths set by hand meanwhile are the user's.
    const int standard = header->defaultSectionSize();
    if (header->sectionSize(1) != standard || header->sectionSize(2) != standard
        || (header->sectionSize(4) != standard && !header->stretchLastSection()))
        return;
    QStyleOptionViewItem option;
    option.initFrom(tvContacts);
    option.widget = tvContacts;
    option.font = tvContacts->font();
    option.fontMetrics = QFontMetrics(option.font);
    const int rows = qMin(model->rowCount(), ContactRowsMeasured);
    const int room = tvContacts->viewport()->width();
    const int most = qMax(header->minimumSectionSize(), room / 4);
    int widest[5] = {0, 0, 0, 0, 0};
    for (int c = 1; c <= 4; ++c) {
        for (int row = 0; row < rows; ++row)
            widest[c] = qMax(widest[c], m_contactDelegate->QStyledItemDelegate::sizeHint(option, model->index(row, c)).width());
    }
    // The column titles whole too (the sort mark beside the sorted one)
    // where that leaves the company its room: its texts, a quarter of the
    // view at most. A company longer than that is cut whatever the other
    // columns do, and every real phonebook holds one: measured by its
    // longest text, the titles were always cut ("Dettagl").
    const auto title = [header, model](int c) {
        QStyleOptionHeader title;
        title.initFrom(header);
        title.section = c;
        title.text = model->headerData(c, Qt::Horizontal).toString();
        title.sortIndicator = c == header->sortIndicatorSection() && header->isSortIndicatorShown()
            ? QStyleOptionHeader::SortDown
            : QStyleOptionHeader::None;
        // (With the few pixels the section's frame lines take.)
        return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &title, QSize(), header).width() + 8;
    };
    // The cells come first: a company that reads whole beside the names
    // and details at their texts' widths does, and the column titles share
    // what it leaves, in their order (a title cut is whole in its tooltip;
    // a company cut for the titles was whole nowhere: "Arancio Trasporti
    // Logist...", "Bianco & Partners Con..." at 497 px).
    const auto cell = [&](int c) { return qMin(qMax(widest[c], header->minimumSectionSize()), most); };
    const int companyRoom = room - header->sectionSize(0) - cell(1) - cell(2) - cell(4);
    if (widest[3] <= companyRoom) {
        int spare = companyRoom - widest[3];
        for (int c : {1, 2, 4}) {
            const int more = qBound(0, qMin(title(c), most) - cell(c), spare);
            spare -= more;
            header->resizeSection(c, cell(c) + more);
        }
        return;
    }
    int withTitles = header->sectionSize(0) + qMin(widest[3], most);
    for (int c : {1, 2, 4})
        withTitles += qMin(qMax(widest[c], title(c)), most);
    const bool titlesFit = withTitles <= room;
    for (int c : {1, 2, 4}) {
        const int wanted = qMax(titlesFit ? title(c) : header->minimumSectionSize(), widest[c]);
        header->resizeSection(c, qMin(wanted, most));
    }
}

void ZPGui::recvdExtenList(PhoneBookEntryList list)
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << RVNL::EndLine;
    // The rows are made on the thread pool (tens of thousands of extensions
    // take seconds) and go in together once made.
    m_extensionRowsBuilder.start(list);
}

void ZPGui::onExtensionRowsReady(ExtensionRowsBuilder::Batch *batch)
{
    std::unique_ptr<ExtensionRowsBuilder::Batch> owned(batch);
    QVector<QList<QStandardItem *>> rows;
    rows.reserve(batch->rows.size());
    QHash<QString, int> rowOfNumber;
    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    for (int i = 0; i < batch->rows.size(); ++i) {
        const PhoneBookEntry &entry = batch->entries.at(i);
        const ExtensionRows::Row &row = batch->rows.at(i);
        const bool favourite = m_settingsDialog->isFavourite(QLatin1Char('E') + entry.exten);
        // An entry without an extension number has its row but no record:
        // a record under 0 would answer for every caller that is no number.
        qulonglong key = 0;
        const bool numbered = extensionKeyOf(entry.exten, &key);
        ExtensionRows::finish(row, favourite, numbered ? extensionRecord(entry.exten) : nullptr);
        if (numbered)
            ExtensionRows::fillRecord(m_extensionsMap[key], entry, row, favourite);
        const QString main = row.items.at(ExtensionRows::KindColumn)->data(DirectoryRoles::MainNumber).toString();
        if (!rowOfNumber.contains(main))
            rowOfNumber.insert(main, rows.size());
        rows.append(row.items);
    }
    // The model takes the items.
    batch->rows.clear();
    qulonglong own = 0;
    if (m_ctiLib && extensionKeyOf(m_ctiLib->getExten(), &own) && !m_extensionsMap.contains(own)) {
        ZctiExtenDetails me;
        me.exten = m_ctiLib->getExten();
        me.name = tr("IO");
        m_extensionsMap.insert(own, me);
    }
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);

    initExtensionsModel(rows);

    m_muxExtenModel.lock(Q_FUNC_INFO);
    m_extensionRows = rowOfNumber;
    m_extensionRowsIndexed = m_extensionsModel->rowCount();
    // Sorted by the columns the views now show (their header states were
    // laid out again with the new proxies).
    m_extenProxy->sort(tvExtensions->header()->sortIndicatorSection(), tvExtensions->header()->sortIndicatorOrder());
    m_favouritesProxy->sort(tvFavourites->header()->sortIndicatorSection(),
                            tvFavourites->header()->sortIndicatorOrder());
    m_muxExtenModel.unlock(Q_FUNC_INFO);

    if (m_ctiLib)
        m_ctiLib->getExtenStatus();
    if (m_supervisorPanel)
        m_supervisorPanel->setExtensionsMap(&m_extensionsMap);
    if (m_clientMode != CtiOnly && (m_ccRoleFlags & 3) && m_supervisorPanel)
        m_supervisorPanel->refreshQueueStats();
}

int ZPGui::extensionRow(const QString &exten)
{
    const auto matches = [this, &exten](int row) {
        const QStandardItem *kind = m_extensionsModel->item(row, ExtensionRows::KindColumn);
        return kind && kind->data(DirectoryRoles::MainNumber).toString() == exten;
    };
    const int known = m_extensionRows.value(exten, -1);
    if (known >= 0 && known < m_extensionsModel->rowCount() && matches(known))
        return known;
    // Not indexed, and the index covers the model's rows: no row has it. A
    // report of an extension that is not listed must not cost a pass over
    // every row.
    if (known < 0 && m_extensionRowsIndexed == m_extensionsModel->rowCount())
        return -1;
    // The model changed under the index (emptied at a log-off, for one):
    // index it again from its rows.
    m_extensionRows.clear();
    for (int row = 0; row < m_extensionsModel->rowCount(); ++row) {
        const QStandardItem *kind = m_extensionsModel->item(row, ExtensionRows::KindColumn);
        const QString main = kind ? kind->data(DirectoryRoles::MainNumber).toString() : QString();
        if (!m_extensionRows.contains(main))
            m_extensionRows.insert(main, row);
    }
    m_extensionRowsIndexed = m_extensionsModel->rowCount();
    const int row = m_extensionRows.value(exten, -1);
    return row >= 0 && matches(row) ? row : -1;
}

void ZPGui::updateExtenStatus(ExtenStatus status)
{
    applyExtenStatuses({status}, true);
}

void ZPGui::updateExtenListStatus(ExtenStatusList list)
{
    if (!m_extensionsModel)
        return;
    // The lamps of the whole list are painted once, by the refreshes.
    const QVector<int> changed = applyExtenStatuses(list, false);
    // The refreshes build every visited row's description with its lamp's
    // tooltip anyway: the changed rows take their spoken text from it
    // instead of a third pass reading the same items again.
    QVector<char> spoken(m_extensionsModel->rowCount(), 0);
    for (int row : changed)
        spoken[row] = 1;
    refreshBlfItems(tvExtensions, &spoken);
    refreshBlfItems(tvFavourites, &spoken);

    // Changed rows that neither view shows (a search hides them).
    const PresenceTexts texts = PresenceTexts::current();
    m_muxExtenModel.lock(Q_FUNC_INFO);
    const bool wasBlocked = m_extensionsModel->blockSignals(true);
    for (int row : changed) {
        if (!spoken.at(row))
            continue;
        spoken[row] = 0;
        QStandardItem *kind = m_extensionsModel->item(row, ExtensionRows::KindColumn);
        const QStandardItem *lamp = m_extensionsModel->item(row, ExtensionRows::StateColumn);
        if (kind && lamp) {
            const QString logged = kind->data(DirectoryRoles::CtiLoggedText).toString();
            kind->setToolTip(texts.cti(logged));
            kind->setAccessibleText(QString(kind->data(DirectoryRoles::Description).toString() % lamp->toolTip()
                                            % QLatin1Char(' ') % texts.spokenCti(logged)));
        }
    }
    m_extensionsModel->blockSignals(wasBlocked);
    m_muxExtenModel.unlock(Q_FUNC_INFO);
}

QVector<int> ZPGui::applyExtenStatuses(const ExtenStatusList &list, bool paint)
{
    QVector<int> changedRows;
    if (!m_ctiLib || !m_extensionsModel)
        return changedRows;
    // Extensions are named by the server's text: "0200" is neither the own
    // extension 200 nor its record.
    const QString own = m_ctiLib->getExten();

    struct Change
    {
        // The extension as a number, for the panels and chats that go by
        // number; -1 for a name that is not that number written plainly.
        int exten;
        int state;
        bool stateChanged;
        bool ctiChanged;
    };
    QVector<Change> changes;
    changes.reserve(list.size());
    for (const ExtenStatus &status : list) {
        bool paused = false;
        for (int value : status.reservedMap)
            paused = paused || value != 0;
        const int number = decimalOrZero(status.exten);
        const Change change {QString::number(number) == status.exten ? number : -1, decimalOrZero(status.state),
                             false, false};
        changes.append(change);
        if (status.exten != own)
            continue;
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
            << "Updating local user status. State: " + status.state + " - Paused: "
                   + (paused ? QStringLiteral("true") : QStringLiteral("false"))
            << RVNL::EndLine;
        // Free at the PBX: the lines of calls that ended elsewhere close;
        // calls still being dialled keep theirs.
        if (m_clientMode != Softphone && !(m_phoneApi && m_phoneApiAvailable) && change.state == 0) {
            QList<qulonglong> stale;
            for (auto it = m_activeLinesMap.cbegin(); it != m_activeLinesMap.cend(); ++it) {
                if (it.value() && it.value()->getCallStatus() != 0)
                    stale.append(it.key());
            }
            for (qulonglong line : qAsConst(stale))
                closeWdgActiveLine(line);
        }
    }

    // One lock of each structure for the whole list.
    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    for (int i = 0; i < list.size(); ++i) {
        Change &change = changes[i];
        const int ctiLogged = list.at(i).ctiLogged == QLatin1String("true") ? 1 : 0;
        // Only extensions the list named have a record: a report of any
        // other name adds nothing (its row, if it has one, still shows it).
        if (ZctiExtenDetails *record = extensionRecord(list.at(i).exten)) {
            change.stateChanged = record->state != change.state;
            record->state = change.state;
            // "busy" and "false" share the flag but not the picture.
            change.ctiChanged = record->ctiLogged != ctiLogged || record->ctiText != list.at(i).ctiLogged;
            record->ctiLogged = ctiLogged;
            record->ctiText = list.at(i).ctiLogged;
        } else {
            change.stateChanged = true;
            change.ctiChanged = true;
        }
        if (change.exten >= 0) {
            if (wdgChatTab *chat = m_chatTabsMap.value(change.exten))
                chat->setRemotePresence(ctiLogged);
        }
    }
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);

    bool anyChange = false;
    for (const Change &change : qAsConst(changes))
        anyChange = anyChange || change.stateChanged || change.ctiChanged;
    if (anyChange) {
        const PresenceTexts texts = PresenceTexts::current();
        m_muxExtenModel.lock(Q_FUNC_INFO);
        // A list changes many rows: the views are repainted once at its end.
        const bool wasBlocked = paint || m_extensionsModel->blockSignals(true);
        for (int i = 0; i < list.size(); ++i) {
            const Change &change = changes.at(i);
            if (!change.stateChanged && !change.ctiChanged)
                continue;
            const ExtenStatus &status = list.at(i);
            const int row = extensionRow(status.exten);
            if (row >= 0) {
                QStandardItem *kind = m_extensionsModel->item(row, ExtensionRows::KindColumn);
                QStandardItem *lamp = m_extensionsModel->item(row, ExtensionRows::StateColumn);
                kind->setData(status.ctiLogged, DirectoryRoles::CtiLoggedText);
                lamp->setData(status.state, DirectoryRoles::StateText);
                if (paint) {
                    kind->setToolTip(texts.cti(status.ctiLogged));
                    paintLamp(lamp, tvExtensions, texts);
                    paintLamp(lamp, tvFavourites, texts);
                    kind->setAccessibleText(QString(kind->data(DirectoryRoles::Description).toString()
                                                    % lamp->toolTip() % QLatin1Char(' ')
                                                    % texts.spokenCti(status.ctiLogged)));
                } else {
                    // Tooltip and spoken text follow once the lamp is painted.
                    changedRows.append(row);
                }
            }
            // The booked extension is free: the booked call starts now.
            if (change.exten >= 0 && change.exten == m_bookedExtension && change.state == 0) {
                if (m_ctiLib && m_ctiConnected)
                    m_ctiLib->click2call(status.exten, 1);
                onCallBookingCanceled();
            }
        }
        if (!paint) {
            m_extensionsModel->blockSignals(wasBlocked);
            if (!wasBlocked)
                repaintExtensionViews();
        }
        m_muxExtenModel.unlock(Q_FUNC_INFO);
    }

    if (m_clientMode != CtiOnly && (m_ccRoleFlags & 3) && m_supervisorPanel) {
        for (const Change &change : qAsConst(changes)) {
            if (change.exten >= 0)
                m_supervisorPanel->updateQueueOperatorStatus(change.exten, change.state, change.stateChanged);
        }
    }
    return changedRows;
}

void ZPGui::changeBlfItem(QStandardItem *item, CustomTreeView *view)
{
    paintLamp(item, view, PresenceTexts::current());
}

void ZPGui::paintLamp(QStandardItem *item, CustomTreeView *view, const PresenceTexts &texts)
{
    if (!item || !view || !view->model() || !item->index().isValid())
        return;
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    paintLampAt(item, view, proxy ? proxy->mapFromSource(item->index()) : item->index(), texts);
}

void ZPGui::paintLampAt(QStandardItem *item, CustomTreeView *view, const QModelIndex &cell,
                        const PresenceTexts &texts)
{
    if (!cell.isValid())
        return;

    const int state = item->data(DirectoryRoles::StateText).toInt();
    const QIcon *icon = nullptr;
    switch (state) {
    case 0:
        icon = &m_iconLedGreen;
        break;
    case 1:
    case 2:
        icon = &m_iconLedRed;
        break;
    case 4:
    case -1:
        icon = &m_iconLedGray;
        break;
    case 16:
        icon = &m_iconLedOrange;
        break;
    case 8:
        break;
    default:
        return;
    }
    QWidget *placed = view->indexWidget(cell);
    item->setToolTip(texts.lampTip(state));

    if (state == 8) {
        item->setIcon(QIcon());
        // A label already showing the running animation stays.
        const auto *ringing = qobject_cast<QLabel *>(placed);
        if (ringing && ringing->movie() == m_blinkMovie && m_blinkMovie->state() == QMovie::Running)
            return;
        // Only a lamp in sight gets its animated label; the others get theirs
        // when they come into sight (placeRingingLabels). A full status list
        // rings hundreds of lamps, and every label costs its making, its
        // place in the view and, once it goes, a search of the animation's
        // connections.
        if (!lampInSight(view, cell)) {
            if (m_blinkMovie->state() != QMovie::Running)
                item->setIcon(m_iconLedYellow);
            return;
        }
        if (placed)
            view->setIndexWidget(cell, nullptr);
        auto *label = new QLabel;
        label->setMargin(4);
        if (m_blinkMovie->state() == QMovie::Running)
            label->setMovie(m_blinkMovie);
        else
            item->setIcon(m_iconLedYellow);
        view->setIndexWidget(cell, label);
        return;
    }
    // A ringing label stays over a call put on hold.
    if (placed && state != 16)
        view->setIndexWidget(cell, nullptr);
    setIconOnce(item, *icon);
}

bool ZPGui::lampInSight(QTreeView *view, const QModelIndex &cell) const
{
    const QRect rect = view->visualRect(cell);
    return rect.isValid() && rect.intersects(view->viewport()->rect());
}

void ZPGui::placeRingingLabels(CustomTreeView *view)
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    if (!proxy || proxy->sourceModel() != m_extensionsModel || !m_blinkMovie)
        return;
    const PresenceTexts texts = PresenceTexts::current();
    const int bottom = view->viewport()->height();
    // As the refreshes: the model is only read and its signals held back.
    const bool wasBlocked = m_extensionsModel->blockSignals(true);
    for (QModelIndex index = view->indexAt(QPoint(0, 0)); index.isValid(); index = view->indexBelow(index)) {
        if (view->visualRect(index).top() >= bottom)
            break;
        if (index.parent().isValid())
            continue;
        const QModelIndex cell = index.sibling(index.row(), ExtensionRows::StateColumn);
        QStandardItem *lamp = m_extensionsModel->itemFromIndex(proxy->mapToSource(cell));
        if (lamp && lamp->data(DirectoryRoles::StateText).toInt() == 8 && !view->indexWidget(cell))
            paintLamp(lamp, view, texts);
    }
    m_extensionsModel->blockSignals(wasBlocked);
}

void ZPGui::refreshBlfItems(QTreeView *view)
{
    refreshBlfItems(view, nullptr);
}

void ZPGui::refreshBlfItems(QTreeView *view, QVector<char> *spoken)
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    if (!proxy || proxy->sourceModel() != m_extensionsModel)
        return;
    auto *tree = qobject_cast<CustomTreeView *>(view);
    const PresenceTexts texts = PresenceTexts::current();
    const bool wasBlocked = m_extensionsModel->blockSignals(true);
    const int rows = proxy->rowCount();
    for (int r = 0; r < rows; ++r) {
        // The lamp's cell in the view is the proxy's own index: mapping the
        // item back through the proxy would only find it again.
        const QModelIndex cell = proxy->index(r, ExtensionRows::StateColumn);
        const int row = proxy->mapToSource(cell).row();
        QStandardItem *kind = m_extensionsModel->item(row, ExtensionRows::KindColumn);
        QStandardItem *lamp = m_extensionsModel->item(row, ExtensionRows::StateColumn);
        QStandardItem *favourite = m_extensionsModel->item(row, ExtensionRows::FavouriteColumn);
        if (!kind || !lamp || !favourite)
            continue;
        const QString logged = kind->data(DirectoryRoles::CtiLoggedText).toString();
        kind->setToolTip(texts.cti(logged));
        if (favourite->data(DirectoryRoles::Favourite).toString() == QLatin1String("F"))
            favourite->setToolTip(texts.favourite);
        if (kind->data(DirectoryRoles::Kind).toInt() == ContactTypeRemoteExten) {
            setIconOnce(lamp, m_iconLedBlue);
            lamp->setToolTip(texts.remote);
        } else if (tree) {
            paintLampAt(lamp, tree, cell, texts);
        }
        // Built in one allocation: this runs for every extension at every
        // status list.
        const QString description(kind->data(DirectoryRoles::Description).toString() % lamp->toolTip()
                                  % QLatin1Char(' ') % texts.spokenCti(logged));
        if (spoken && row < spoken->size() && spoken->at(row)) {
            (*spoken)[row] = 0;
            kind->setAccessibleText(description);
        }
        kind->setData(description, Qt::AccessibleDescriptionRole);
    }
    m_extensionsModel->blockSignals(wasBlocked);
    if (!wasBlocked)
        repaintExtensionViews();
}

void ZPGui::repaintExtensionViews()
{
    // The proxies filter and sort by the search text, the favourite flag and
    // the display texts, none of which presence changes: only the views need
    // painting again.
    tvExtensions->viewport()->update();
    tvFavourites->viewport()->update();
}

void ZPGui::recvdPhonebook(PhoneBookList books)
{
    m_contactsModelBuilder.start(books);
}

void ZPGui::onContactsModelReady(QStandardItemModel *model)
{
    if (!model)
        return;
    auto *proxy = new ContactFilterProxyModel;
    proxy->setFilterRole(DirectoryRoles::SearchText);
    proxy->setSourceModel(model);
    keepHeaderState(tvContacts, 5);
    QItemSelectionModel *oldSelection = tvContacts->selectionModel();
    tvContacts->setModel(proxy);
    delete oldSelection;
    resetContactTables(tvContacts);

    m_muxContactsModel.lock(Q_FUNC_INFO);
    delete m_contactsProxy;
    delete m_contactsModel;
    m_contactsProxy = proxy;
    m_contactsModel = model;
    m_contactsProxy->search(QRegularExpression(txtContactsSearch->text(), QRegularExpression::CaseInsensitiveOption));
    m_muxContactsModel.unlock(Q_FUNC_INFO);
    stackedContacts->setCurrentWidget(pageContacts);
}

void ZPGui::onClickedOnContactsTable(const QModelIndex &index)
{
    auto *view = qobject_cast<QTreeView *>(sender());
    if (!view || (view != tvExtensions && view != tvFavourites) || !index.isValid() || index.parent().isValid()
        || index.column() != ExtensionRows::FavouriteColumn)
        return;
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    if (!proxy || proxy->sourceModel() != m_extensionsModel)
        return;
    const int row = proxy->mapToSource(index).row();
    QStandardItem *kind = m_extensionsModel->item(row, ExtensionRows::KindColumn);
    QStandardItem *favourite = m_extensionsModel->item(row, ExtensionRows::FavouriteColumn);
    if (!kind || !favourite)
        return;
    const QString key = QLatin1Char('E') + kind->data(DirectoryRoles::MainNumber).toString();
    const QString flag = favourite->data(DirectoryRoles::Favourite).toString();
    if (flag == QLatin1String("N")) {
        m_settingsDialog->addFavourite(key);
        favourite->setData(QStringLiteral("F"), DirectoryRoles::Favourite);
    } else if (flag == QLatin1String("F")) {
        m_settingsDialog->removeFavourite(key);
        favourite->setData(QStringLiteral("N"), DirectoryRoles::Favourite);
    }
    m_favouritesProxy->setFilterFixedString(QStringLiteral("F"));
    m_favouritesProxy->sort(tvFavourites->header()->sortIndicatorSection(),
                            tvFavourites->header()->sortIndicatorOrder());
}
