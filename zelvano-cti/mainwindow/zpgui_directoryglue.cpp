#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "directory/cdrfilterproxymodel.h"
#include "directory/cdritemdelegate.h"
#include "directory/contactfilterproxymodel.h"
#include "directory/datefilterproxymodel.h"
#include "directory/dlgcontactedit.h"
#include "directory/extenfilterproxymodel.h"
#include "zctilib.h"

#include <QAction>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QVector>

#include <algorithm>

namespace {

struct Disposition
{
    const char *name;
    const char *icon;
    const char *tip;
};

// The call-log dispositions with their pictures and tooltips.
const Disposition Dispositions[] = {
    {"NOANSWER_IN", ":/images/no_answer_in.png", QT_TRANSLATE_NOOP("ZPGui", "Chiamata in ingresso non risposta")},
    {"ANSWER_IN", ":/images/answer_in.png", QT_TRANSLATE_NOOP("ZPGui", "Chiamata in ingresso risposta")},
    {"NOANSWER_OUT", ":/images/no_answer_out.png", QT_TRANSLATE_NOOP("ZPGui", "Chiamata in uscita non risposta")},
    {"ANSWER_OUT", ":/images/answer_out.png", QT_TRANSLATE_NOOP("ZPGui", "Chiamata in uscita risposta")},
    {"NOANSWER_LOCAL_IN", ":/images/no_answer_local_in.png",
     QT_TRANSLATE_NOOP("ZPGui", "Chiamata locale in ingresso non risposta")},
    {"ANSWER_LOCAL_IN", ":/images/answer_local_in.png", QT_TRANSLATE_NOOP("ZPGui", "Chiamata locale in ingresso risposta")},
    {"NOANSWER_LOCAL_OUT", ":/images/no_answer_local_out.png",
     QT_TRANSLATE_NOOP("ZPGui", "Chiamata locale in uscita non risposta")},
    {"ANSWER_LOCAL_OUT", ":/images/answer_local_out.png", QT_TRANSLATE_NOOP("ZPGui", "Chiamata locale in uscita risposta")},
    {"VOICEMAIL_LOCAL_IN", ":/images/message_in.png", QT_TRANSLATE_NOOP("ZPGui", "Deviato in segreteria telefonica")},
    {"VOICEMAIL_IN", ":/images/message_in.png", QT_TRANSLATE_NOOP("ZPGui", "Deviato in segreteria telefonica")},
};

const int CallLogColumns = 3;
const int CallLogDateColumn = 2;
// The date column's width while no call tells what it needs.
const int DateColumnWidth = 100;
// A long log is not read whole for the date column's width.
const int DateRowsMeasured = 1000;

// The width the date column needs to show its texts whole: the call's time
// over its duration, as the view draws them (its font, its style's margins
// and cell borders), in the window's language. The texts drawn longest are
// measured (the duration's words are the translation's, not the server's:
// fitted to the server's text, "duration: 125 seconds" was cut).
int dateColumnWidth(const QTreeView *view, const cdrItemDelegate *delegate, const QStandardItemModel *model)
{
    if (!delegate)
        return DateColumnWidth;
    constexpr int Measured = 4;
    QVector<QPair<int, QModelIndex>> longest;
    const int rows = model ? qMin(model->rowCount(), DateRowsMeasured) : 0;
    const QLocale locale = view->locale();
    for (int row = 0; row < rows; ++row) {
        const QStandardItem *item = model->item(row, CallLogDateColumn);
        if (!item)
            continue;
        const int length = delegate->displayText(item->text(), locale).size();
        if (longest.size() == Measured && length <= longest.last().first)
            continue;
        auto at = std::upper_bound(longest.begin(), longest.end(), length,
                                   [](int size, const QPair<int, QModelIndex> &kept) { return size > kept.first; });
        longest.insert(at, qMakePair(length, item->index()));
        if (longest.size() > Measured)
            longest.removeLast();
    }
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationSize = view->iconSize();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view->textElideMode();
    int width = DateColumnWidth;
    for (const auto &candidate : qAsConst(longest))
        width = qMax(width, delegate->cellWidth(option, candidate.second));
    return width;
}

// The call of a row of the view, by the texts of its cells: what finds it
// again in the next list. Empty for no row.
QStringList callOf(const QModelIndex &index)
{
    QStringList cells;
    for (int column = 0; index.isValid() && column < CallLogColumns; ++column)
        cells.append(index.sibling(index.row(), column).data().toString());
    return cells;
}

// The first row of the model that holds that call, or -1.
int rowOfCall(const QStandardItemModel &model, const QStringList &call)
{
    if (call.size() != CallLogColumns || model.columnCount() < CallLogColumns)
        return -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        int column = 0;
        while (column < CallLogColumns && model.item(row, column)
               && model.item(row, column)->text() == call.at(column))
            ++column;
        if (column == CallLogColumns)
            return row;
    }
    return -1;
}

} // namespace

void ZPGui::recvdCdr(QStandardItemModel *model)
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Setting Cdr model on listview" << RVNL::EndLine;
    if (!model || model == m_cdrModel)
        return;
    // The rows are decorated off the GUI thread, before any proxy or view
    // sees the model; onCdrModelDecorated installs it.
    CallLogDecorator::Texts texts;
    for (const Disposition &d : Dispositions) {
        texts.dispositions.append(QLatin1String(d.name));
        texts.tips.append(tr(d.tip));
        texts.pictures.append(QLatin1String(d.icon));
    }
    texts.with = tr(" con ");
    texts.on = tr(" data ");
    texts.seconds = tr("secondi");
    texts.duration = cdrItemDelegate::tr("durata: %1 secondi");
    texts.oneSecond = cdrItemDelegate::tr("durata: 1 secondo");
    m_cdrDecorator.start(model, texts);
}

void ZPGui::onCdrModelDecorated(QStandardItemModel *model, const QByteArray &digest,
                                const QStringList &unknownDispositions)
{
    for (const QString &disposition : unknownDispositions)
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
            << "Unable to find a proper icon for type = " << disposition << RVNL::EndLine;
    m_muxCdrModel.lock(Q_FUNC_INFO);
    if (m_cdrModel && m_cdrModel->columnCount() == model->columnCount()
        && m_cdrModel->rowCount() == model->rowCount() && m_cdrDigest == digest) {
        // The list on screen sent again (every refresh without a new call):
        // the rows, their pictures, the filters and the view's place stay.
        m_muxCdrModel.unlock(Q_FUNC_INFO);
        m_cdrDecorator.dispose(model);
        return;
    }
    model->setHeaderData(0, Qt::Horizontal, tr("T"));
    model->setHeaderData(0, Qt::Horizontal, tr("Direzione della chiamata"), Qt::ToolTipRole);
    model->setHeaderData(1, Qt::Horizontal, tr("Utente"));
    model->setHeaderData(1, Qt::Horizontal, tr("Contatto"), Qt::ToolTipRole);
    model->setHeaderData(2, Qt::Horizontal, tr("Data"));
    model->setHeaderData(2, Qt::Horizontal, tr("Data"), Qt::ToolTipRole);

    // Where the user was: the current call and the call at the top of the
    // view, found again in the new list. A view scrolled to its top stays
    // there, showing the newest calls.
    const QStringList current = callOf(tvCdr->currentIndex());
    const bool atTop = tvCdr->verticalScrollBar()->value() == tvCdr->verticalScrollBar()->minimum();
    const QStringList top = atTop ? QStringList() : callOf(tvCdr->indexAt(QPoint(0, 0)));

    // What the user made of the columns outlives the list.
    keepHeaderState(tvCdr, CallLogColumns);
    QStandardItemModel *previous = m_cdrModel;
    m_cdrModel = model;
    m_cdrDigest = digest;
    // The bounds first: the rows are then filtered and sorted once, as the
    // proxy takes the new model.
    m_cdrDateProxy->setFilterMinimumDate(cdrDateFrom->date());
    m_cdrDateProxy->setFilterMaximumDate(cdrDateTo->date());
    // Switching it on again would sort the old rows once more.
    if (!m_cdrDateProxy->dynamicSortFilter())
        m_cdrDateProxy->setDynamicSortFilter(true);
    m_cdrDateProxy->setSourceModel(model);
    m_cdrProxy->setSourceModel(m_cdrDateProxy);
    m_cdrProxy->setFilterRole(1009);
    tvCdr->setItemDelegate(m_cdrDelegate);
    tvCdr->setModel(m_cdrProxy);
    resetCallLogTable();
    m_muxCdrModel.unlock(Q_FUNC_INFO);
    setDateFilter();

    const auto shownIndex = [this](const QStringList &call) {
        const int row = rowOfCall(*m_cdrModel, call);
        return row < 0 ? QModelIndex()
                       : m_cdrProxy->mapFromSource(m_cdrDateProxy->mapFromSource(m_cdrModel->index(row, 0)));
    };
    if (!current.isEmpty()) {
        const QModelIndex index = shownIndex(current);
        if (index.isValid())
            tvCdr->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    if (!top.isEmpty()) {
        const QModelIndex index = shownIndex(top);
        if (index.isValid())
            tvCdr->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
    // The old rows go once no proxy or view looks at them any more.
    if (previous != model)
        m_cdrDecorator.dispose(previous);
}

void ZPGui::resetCallLogTable()
{
    QHeaderView *header = tvCdr->header();
    const bool laidOut = m_laidOutViews.contains(tvCdr) && !m_keptHeaderStates.contains(tvCdr);
    if (header->count() != CallLogColumns) {
        header->setSortIndicator(CallLogDateColumn, Qt::DescendingOrder);
        return;
    }
    bool fitDate = false;
    m_sizingCallLogColumns = true;
    if (!laidOut) {
        restoreHeaderState(tvCdr);
        // No columns stored, or stored while the date stretched as the last
        // column: its width was the window's, not one the user chose.
        fitDate = header->stretchLastSection();
    }
    header->setSortIndicator(CallLogDateColumn, Qt::DescendingOrder);
    // The caller's name and number take the room; the time and duration
    // keep what they need. (The last section used to stretch as well: the
    // date took half of every width.) Both can be resized by hand: the
    // border between them moves, the caller's column taking what the date
    // leaves (a stretching column has no border to drag).
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(CallLogDateColumn, QHeaderView::Interactive);
    header->resizeSection(0, 23);
    m_sizingCallLogColumns = false;
    fitCallLogDateColumn(fitDate);
}

void ZPGui::fitCallLogDateColumn(bool exactly)
{
    QHeaderView *header = tvCdr->header();
    if (header->count() != CallLogColumns)
        return;
    // The date column is as wide as its texts need (a stored width, of
    // another language or of shorter calls, cut them): wider where the
    // user made it so, narrower only where the user wants it so.
    const int needed = dateColumnWidth(tvCdr, m_cdrDelegate, m_cdrModel);
    const int date = header->sectionSize(CallLogDateColumn);
    m_sizingCallLogColumns = true;
    if (exactly || (!m_callLogDateSetByHand && date < needed))
        header->resizeSection(CallLogDateColumn, needed);
    m_sizingCallLogColumns = false;
    balanceCallLogColumns();
}

void ZPGui::balanceCallLogColumns()
{
    QHeaderView *header = tvCdr->header();
    if (header->count() != CallLogColumns)
        return;
    // The caller's column takes the room the type and date columns leave.
    const int room = tvCdr->viewport()->width() - header->sectionSize(0) - header->sectionSize(CallLogDateColumn);
    m_sizingCallLogColumns = true;
    header->resizeSection(1, qMax(header->minimumSectionSize(), room));
    m_sizingCallLogColumns = false;
}

void ZPGui::onCallLogSectionResized(int section)
{
    if (m_sizingCallLogColumns || tvCdr->header()->count() != CallLogColumns)
        return;
    QHeaderView *header = tvCdr->header();
    m_callLogDateSetByHand = true;
    if (section == 1) {
        // The border between the caller and the date moved: the date gives
        // or takes what the caller's column took or gave.
        const int room = tvCdr->viewport()->width() - header->sectionSize(0) - header->sectionSize(1);
        m_sizingCallLogColumns = true;
        header->resizeSection(CallLogDateColumn, qMax(header->minimumSectionSize(), room));
        m_sizingCallLogColumns = false;
    }
    balanceCallLogColumns();
}

void ZPGui::showCdrPage(bool tableWithoutModel)
{
    m_cdrDateProxy->sort(tvCdr->header()->sortIndicatorSection(), tvCdr->header()->sortIndicatorOrder());
    const bool empty = tvCdr->model() ? tvCdr->model()->rowCount() == 0 : !tableWithoutModel;
    cdrStckWidget->setCurrentIndex(empty ? 0 : 1);
}

void ZPGui::setDateFilter()
{
    m_muxCdrModel.lock(Q_FUNC_INFO);
    m_cdrDateProxy->setFilterMinimumDate(cdrDateFrom->date());
    m_cdrDateProxy->setFilterMaximumDate(cdrDateTo->date());
    showCdrPage(false);
    m_muxCdrModel.unlock(Q_FUNC_INFO);
}

void ZPGui::onMissedCallsRequested(int state)
{
    m_muxCdrModel.lock(Q_FUNC_INFO);
    if (m_cdrProxy) {
        m_cdrProxy->setMissedCallsOnly(state != 0);
        m_cdrProxy->setFilterRegularExpression(QRegularExpression(
            txtCdrSearch->text() + QLatin1Char(' '), QRegularExpression::CaseInsensitiveOption));
    }
    showCdrPage(true);
    m_muxCdrModel.unlock(Q_FUNC_INFO);
}

void ZPGui::updateSearchResults(QString text)
{
    Q_UNUSED(text)
    m_contactSearchTimer->stop();
    m_contactSearchTimer->start(250);
}

void ZPGui::triggerContactSearch()
{
    m_contactSearchTimer->stop();
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << txtContactsSearch->text() << RVNL::EndLine;
    const QRegularExpression pattern(txtContactsSearch->text(), QRegularExpression::CaseInsensitiveOption);
    m_muxContactsModel.lock(Q_FUNC_INFO);
    if (m_contactsProxy) {
        m_contactsProxy->search(pattern);
        m_contactsProxy->sort(tvContacts->header()->sortIndicatorSection(), tvContacts->header()->sortIndicatorOrder());
    }
    m_muxContactsModel.unlock(Q_FUNC_INFO);
}

void ZPGui::triggerCdrSearch()
{
    QString text = txtCdrSearch->text();
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << text << RVNL::EndLine;
    m_muxCdrModel.lock(Q_FUNC_INFO);
    if (m_cdrProxy) {
        // A pattern of one space lets every row through.
        if (text.isEmpty())
            text = QStringLiteral(" ");
        m_cdrProxy->setMissedCallsOnly(cbMissedCalls->isChecked());
        m_cdrProxy->setFilterRegularExpression(QRegularExpression(text, QRegularExpression::CaseInsensitiveOption));
    }
    showCdrPage(true);
    m_muxCdrModel.unlock(Q_FUNC_INFO);
}

bool ZPGui::isExtenNum(QString number)
{
    bool numeric = false;
    const qulonglong exten = number.toULongLong(&numeric);
    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    const bool known = numeric && m_extensionsMap.contains(exten);
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);
    return known;
}

void ZPGui::updateExtSearchResults(QString text)
{
    Q_UNUSED(text)
    m_extSearchTimer->stop();
    m_extSearchTimer->start(150);
}

void ZPGui::triggerExtSearch()
{
    m_extSearchTimer->stop();
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << txtExtSearch->text() << RVNL::EndLine;
    tvExtensions->collapseAll();
    if (!m_extenProxy)
        return;
    m_extenProxy->setFilterRegularExpression(
        QRegularExpression(txtExtSearch->text(), QRegularExpression::CaseInsensitiveOption));
    m_extenProxy->sort(tvExtensions->header()->sortIndicatorSection(), tvExtensions->header()->sortIndicatorOrder());
    refreshBlfItems(tvExtensions);
}

void ZPGui::dblClickedOnCdrTable(const QModelIndex &index)
{
    const QModelIndex first = index.sibling(index.row(), 0);
    tvCdr->setExpanded(first, !tvCdr->isExpanded(first));
}

void ZPGui::onAddNewContactRequired()
{
    m_contactEditDialog->clearFields();
    if (auto *action = qobject_cast<QAction *>(sender()))
        m_contactEditDialog->setTelNum(action->data().toString());
    m_contactEditDialog->setTitle(tr("Aggiungi nuovo contatto"));
    if (m_contactEditDialog->exec() != QDialog::Accepted || !m_ctiLib || !m_ctiConnected)
        return;
    m_muxContactsModel.lock(Q_FUNC_INFO);
    m_ctiLib->addPhoneBookContact(m_contactEditDialog->getName(), m_contactEditDialog->getSurname(),
                                  m_contactEditDialog->getCompany(), m_contactEditDialog->getDivision(),
                                  m_contactEditDialog->getTelNum(), m_contactEditDialog->getEmail());
    m_muxContactsModel.unlock(Q_FUNC_INFO);
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "New contact command sent" << RVNL::EndLine;
}

void ZPGui::setFocusOnTable()
{
    QObject *field = sender();
    if (field == txtExtSearch)
        tvExtensions->setFocus(Qt::TabFocusReason);
    else if (field == txtContactsSearch)
        tvContacts->setFocus(Qt::TabFocusReason);
    else if (field == txtCdrSearch)
        tvCdr->setFocus(Qt::TabFocusReason);
}

void ZPGui::setFocusOnMainNumEdit()
{
    edtCallerNumber->setFocus(Qt::TabFocusReason);
}
