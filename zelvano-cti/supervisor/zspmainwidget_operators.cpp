// The operator table of the supervisor panel: one row per queue member,
// one card per membership, status lamps, the add-operator row, and the
// requests a supervisor sends about members.
#include "zspmainwidget.h"

#include "app/debugtraces.h"
#include "directory/contextmenuplace.h"
#include "supervisor/frozencolumnsview.h"
#include "supervisor/operatorcellitem.h"
#include "directory/menutext.h"
#include "directory/reusedmenuentries.h"
#include "supervisor/wdgadddynamicoperator.h"
#include "supervisor/wdgoperatorinfo.h"
#include "zctilib.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMovie>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableWidgetItem>

namespace {

const QString kMemberActionSeparator = QStringLiteral("*->*");

QString memberActionData(int exten, int queueId)
{
    return QString::number(exten) + kMemberActionSeparator + QString::number(queueId);
}

// The controls under widget that Tab stops at, in the order they were
// made; a list's pop-up is a window of its own, outside the chain.
void collectTabStops(const QWidget *widget, QList<QWidget *> &stops)
{
    for (QObject *child : widget->children()) {
        if (!child->isWidgetType())
            continue;
        auto *control = static_cast<QWidget *>(child);
        if (control->isWindow())
            continue;
        if (control->focusPolicy() & Qt::TabFocus)
            stops.append(control);
        collectTabStops(control, stops);
    }
}

} // namespace

int ZspMainWidget::operatorRow(int exten) const
{
    return m_operatorRows.value(exten, -1);
}

int ZspMainWidget::operatorColumn(int queueId) const
{
    const int index = m_queueNames.indexOf(queueNameFromId(queueId));
    return index < 0 ? -1 : index + 2;
}

bool ZspMainWidget::operatorTableFitsModel() const
{
    const QTableWidget *table = ui.tbOperators;
    const int addRow = m_operatorQueuesMap.size();
    if (table->columnCount() != m_queueNames.size() + 2 || table->rowCount() != addRow + 1)
        return false;
    for (int c = 0; c < m_queueNames.size(); ++c) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(c + 2);
        if (!header || header->text() != m_queueNames.at(c))
            return false;
        const auto *add = qobject_cast<wdgAddDynamicOperator *>(table->cellWidget(addRow, c + 2));
        if (!add || add->queueId() != queueIdFromName(m_queueNames.at(c)))
            return false;
    }
    int row = 0;
    for (auto it = m_operatorQueuesMap.cbegin(); it != m_operatorQueuesMap.cend(); ++it, ++row) {
        const QTableWidgetItem *name = table->item(row, 0);
        if (!name || name->data(Qt::UserRole).toInt() != it.key())
            return false;
    }
    return true;
}

QStandardItemModel *ZspMainWidget::makeExtensionModel()
{
    auto *model = new QStandardItemModel(this);
    if (!m_extensionsListMap)
        return model;
    QList<QStandardItem *> items;
    items.reserve(m_extensionsListMap->size());
    for (auto ext = m_extensionsListMap->cbegin(); ext != m_extensionsListMap->cend(); ++ext) {
        if (ext.key() == 0)
            continue;
        const int exten = static_cast<int>(ext.key());
        auto *item = new QStandardItem(wdgAddDynamicOperator::extensionText(ext.value().name, exten));
        item->setData(exten, Qt::UserRole);
        items.append(item);
    }
    if (!items.isEmpty())
        model->appendColumn(items);
    return model;
}

void ZspMainWidget::refreshOperatorsView()
{
    lockStats(Q_FUNC_INFO);
    // A statistics message usually repeats the members of the last one:
    // the table then keeps its rows, cards and add row and only rewrites
    // them, since making some hundred cards again costs far more than the
    // message. What the user sees afterwards is the same either way.
    const bool keep = operatorTableFitsModel();
    // A rebuilt table starts at its top; the user stays where they were
    // (at the add row after adding an operator, say) instead.
    const QPoint scrolled(ui.tbOperators->horizontalScrollBar()->value(),
                          ui.tbOperators->verticalScrollBar()->value());
    if (keep) {
        // As after a rebuild: no cell chosen.
        ui.tbOperators->selectionModel()->clear();
    } else {
        ui.tbOperators->clear();
        ui.tbOperators->setColumnCount(m_queueNames.size() + 2);
        ui.tbOperators->setRowCount(m_operatorQueuesMap.size());
    }
    // The same word as the queue table's row of members, in the same language.
    ui.tbOperators->setHorizontalHeaderLabels(QStringList {tr("Operatori"), QStringLiteral("T")} + m_queueNames);
    // As in the queue table: a name wider than its column is elided, and
    // whole in the tooltip.
    for (int c = 0; c < m_queueNames.size(); ++c)
        ui.tbOperators->horizontalHeaderItem(c + 2)->setToolTip(m_queueNames.at(c));
    ui.tbOperators->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    ui.tbOperators->setColumnWidth(0, ui.tbQueues->verticalHeader()->width() - 20);
    ui.tbOperators->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    ui.tbOperators->setColumnWidth(1, 20);
    m_operatorRows.clear();

    int row = 0;
    for (auto it = m_operatorQueuesMap.cbegin(); it != m_operatorQueuesMap.cend(); ++it, ++row) {
        qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "operator" << it.key() << "queues" << it.value();
        const qulonglong exten = static_cast<qulonglong>(it.key());
        // A row is found by the "(extension)" ending of its name: a bare
        // number (an extension the directory does not know) has none.
        QString name = QString::number(it.key());
        if (hasExtensionRecord(exten)) {
            name = extensionRecord(exten).name + QLatin1String(" (") + name + QLatin1Char(')');
            m_operatorRows.insert(it.key(), row);
        }
        auto *nameItem = new QTableWidgetItem(name);
        nameItem->setData(Qt::UserRole, it.key());
        nameItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        nameItem->setFont(QFont(QStringLiteral("Arial Narrow"), 10));
        // The column keeps the width of the queue table's labels: a long
        // name is cut to it, and only the tooltip shows it whole with its
        // extension.
        nameItem->setToolTip(name);
        ui.tbOperators->setItem(row, 0, nameItem);

        // The status is unknown again until the PBX answers: a kept row
        // loses its ringing animation as a new one never had it.
        if (keep) {
            ui.tbOperators->removeCellWidget(row, 1);
            mirrorRingingLamp(row, 1, false);
        }
        auto *statusItem = new QTableWidgetItem;
        statusItem->setData(ExtenStateRole, 4);
        updateStatusCell(statusItem, ui.tbOperators);
        ui.tbOperators->setItem(row, 1, statusItem);

        if (!keep)
            continue;
        // Kept cells of queues the operator has left lose card and colour.
        for (int c = 0; c < m_queueNames.size(); ++c) {
            if (!ui.tbOperators->item(row, c + 2))
                continue;
            const auto queue = m_queueStatsMap.constFind(queueIdFromName(m_queueNames.at(c)));
            if (queue != m_queueStatsMap.cend() && queue.value().operators.contains(it.key()))
                continue;
            ui.tbOperators->removeCellWidget(row, c + 2);
            delete ui.tbOperators->takeItem(row, c + 2);
        }
    }

    for (auto queue = m_queueStatsMap.cbegin(); queue != m_queueStatsMap.cend(); ++queue) {
        for (const QueueUserStatus &member : queue.value().operators) {
            dumpQueueUserStatus(member);
            if (keep) {
                if (wdgOperatorInfo *card = findOperatorInfoWdg(queue.key(), member.extenNum, nullptr, nullptr)) {
                    card->resetState();
                    card->setExtenNum(member.extenNum);
                    card->setQueueId(queue.key());
                }
            }
            addOperatorInfoWdg(member, queue.key());
        }
    }

    // One list of extensions for every queue's add cell.
    QStandardItemModel *oldExtensions = m_extensionModel;
    m_extensionModel = makeExtensionModel();
    const int addRow = m_operatorQueuesMap.size();
    if (!keep)
        ui.tbOperators->setRowCount(addRow + 1);
    for (int c = 2; c < ui.tbOperators->columnCount(); ++c) {
        auto *add = qobject_cast<wdgAddDynamicOperator *>(ui.tbOperators->cellWidget(addRow, c));
        if (add) {
            disconnect(add, SIGNAL(sigAddOperatorRequested(int,int)), nullptr, nullptr);
        } else {
            add = new wdgAddDynamicOperator(queueIdFromName(m_queueNames.at(c - 2)), ui.tbOperators->viewport());
            add->describeQueue(m_queueNames.at(c - 2));
            m_cellsMade = true;
            ui.tbOperators->setCellWidget(addRow, c, add);
        }
        if (m_ctiLib)
            connect(add, SIGNAL(sigAddOperatorRequested(int,int)), m_ctiLib, SLOT(addQueueDynamicMember(int,int)));
        add->setExtensionModel(m_extensionModel);
    }
    // Add cells of a replaced table may still show it until they go.
    if (oldExtensions)
        oldExtensions->deleteLater();
    unlockStats(Q_FUNC_INFO);

    orderCellControls();
    adjustTbOperatorColumns();
    if (!keep) {
        ui.tbOperators->doItemsLayout();
        ui.tbOperators->horizontalScrollBar()->setValue(scrolled.x());
        ui.tbOperators->verticalScrollBar()->setValue(scrolled.y());
    }
    if (ctiConnected())
        m_ctiLib->getExtenStatus(QStringList());
}

void ZspMainWidget::orderCellControls()
{
    // A widget joins the window's Tab chain as it is made: the cards of a
    // new table came queue by queue, and a card made for a member who
    // joined later came after the add cells. Tab meets the cells' controls
    // as they are drawn instead, row by row and left to right, after the
    // table itself. Only new cells can be out of that order.
    if (!m_cellsMade)
        return;
    m_cellsMade = false;
    QWidget *previous = ui.tbOperators;
    QList<QWidget *> controls;
    for (int r = 0; r < ui.tbOperators->rowCount(); ++r) {
        for (int c = 2; c < ui.tbOperators->columnCount(); ++c) {
            const QWidget *cell = ui.tbOperators->cellWidget(r, c);
            if (!cell)
                continue;
            controls.clear();
            collectTabStops(cell, controls);
            for (QWidget *control : qAsConst(controls)) {
                QWidget::setTabOrder(previous, control);
                previous = control;
            }
        }
    }
}

void ZspMainWidget::addOperatorInfoWdg(QueueUserStatus status, int queueId)
{
    const int column = operatorColumn(queueId);
    if (column < 0)
        return;
    const int row = operatorRow(status.extenNum);
    if (row < 0)
        return;

    auto *card = qobject_cast<wdgOperatorInfo *>(ui.tbOperators->cellWidget(row, column));
    if (!card) {
        // Made inside the table: a card made as a window of its own and then
        // moved into the table costs several times its making.
        card = new wdgOperatorInfo(status.extenNum, queueId, ui.tbOperators->viewport());
        m_cellsMade = true;
        connect(card, SIGNAL(sigPauseTrigger(int,int,bool)), this, SLOT(onOperatorPausedRequest(int,int,bool)));
        ui.tbOperators->setCellWidget(row, column, card);
    } else {
        qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "card reused for" << status.extenNum << "in queue"
            << queueId;
    }
    // The pause button takes the keyboard like the rest of the panel; a
    // screen reader says whose pause it is, which the card does not show.
    const QTableWidgetItem *name = ui.tbOperators->item(row, 0);
    const QTableWidgetItem *queue = ui.tbOperators->horizontalHeaderItem(column);
    if (name && queue)
        card->describePauseButton(tr("%1 nella coda \"%2\"").arg(name->text(), queue->text()));

    // No last call known yet (a member just added) reads as none at all, and
    // so does the PBX's zero time, in every time zone: west of Greenwich it
    // is the last evening of 1969. Shown in the window's language, whatever
    // digits the system's own locale has.
    const QString lastCall = !status.lastcall.isValid() || status.lastcall.toSecsSinceEpoch() == 0
        ? QStringLiteral("-")
        : QLocale().toString(status.lastcall, QStringLiteral("dd.MM.yyyy hh:mm"));
    card->setlastCall(lastCall);
    if (status.extenNum == m_ownExten)
        emit sigUpdatedLastCall(queueId, lastCall);

    // The age of now: a table rebuilt after a member event shows the time
    // since the reported change, not the age the last statistics gave.
    const qulonglong age = stateAgeNow(status);
    card->setPaused(status.paused, age);
    if (status.extenNum == m_ownExten)
        emit sigQueueMemberPauseChange(QLatin1String("queue_") + QString::number(queueId), age, status.paused);

    card->setOperatorStatus(status.op_type);
    // The served calls last answered for the period: a card made or kept
    // between two answers keeps them (a member back in a queue included).
    const auto served = m_servedCalls.constFind(queueId);
    if (served != m_servedCalls.cend())
        card->setCalls(served.value().value(status.extenNum, 0));

    QTableWidgetItem *item = ui.tbOperators->item(row, column);
    if (!item) {
        item = new OperatorCellItem;
        ui.tbOperators->setItem(row, column, item);
    }
    item->setBackground(status.paused ? QColor(255, 170, 0) : QColor(QStringLiteral("lightgreen")));
}

void ZspMainWidget::removeOperatorInfoWdg(int exten, int queueId)
{
    const int row = operatorRow(exten);
    if (row < 0) {
        m_statsTimer->start();
        if (ctiConnected())
            m_ctiLib->getQueuesStats();
        return;
    }
    const int column = operatorColumn(queueId);
    if (column < 0 || !ui.tbOperators->cellWidget(row, column))
        return;
    ui.tbOperators->removeCellWidget(row, column);
    if (QTableWidgetItem *item = ui.tbOperators->item(row, column))
        item->setBackground(QColor(Qt::transparent));
}

wdgOperatorInfo *ZspMainWidget::findOperatorInfoWdg(int queueId, int exten, int *row, int *col)
{
    const int column = operatorColumn(queueId);
    if (col)
        *col = column;
    if (column < 0)
        return nullptr;
    const int found = operatorRow(exten);
    if (found < 0)
        return nullptr;
    if (row)
        *row = found;
    return qobject_cast<wdgOperatorInfo *>(ui.tbOperators->cellWidget(found, column));
}

void ZspMainWidget::updateStatusCell(QTableWidgetItem *item, QTableWidget *table)
{
    if (!item || !table || !table->model())
        return;
    const bool placed = item->tableWidget() == table;
    const int state = item->data(ExtenStateRole).toInt();

    QIcon icon;
    QString tip;
    switch (state) {
    case -1:
        icon = m_ledGray;
        tip = tr("Stato Interno non disponibile");
        break;
    case 0:
        icon = m_ledGreen;
        tip = tr("Interno libero");
        break;
    case 1:
        icon = m_ledRed;
        tip = tr("Interno in conversazione");
        break;
    case 2:
        icon = m_ledRed;
        tip = tr("Interno occupato");
        break;
    case 4:
        icon = m_ledGray;
        tip = tr("Stato dell'interno non disponibile");
        break;
    case 8:
        tip = tr("L'interno sta squillando");
        break;
    case 16:
        icon = m_ledOrange;
        tip = tr("Interno in attesa");
        break;
    default:
        return;
    }

    if (placed)
        deleteCellWidget(table->cellWidget(item->row(), item->column()), table, item);
    if (state == 8) {
        if (m_blinkMovie->state() == QMovie::Running) {
            item->setIcon(QIcon());
            if (placed) {
                auto *blink = new QLabel;
                blink->setMargin(3);
                blink->setMovie(m_blinkMovie);
                table->setCellWidget(item->row(), item->column(), blink);
            }
        } else {
            item->setIcon(m_ledYellow);
        }
    } else {
        item->setIcon(icon);
    }
    item->setToolTip(tip);
    // A screen reader names the lamp by the state it shows: the cell has no
    // text, and the reader heard an empty cell.
    item->setData(Qt::AccessibleTextRole, tip);
    if (placed && table == ui.tbOperators)
        mirrorRingingLamp(item->row(), item->column(), state == 8 && m_blinkMovie->state() == QMovie::Running);
}

void ZspMainWidget::mirrorRingingLamp(int row, int column, bool ringing)
{
    if (!m_frozenNames)
        return;
    const QModelIndex index = ui.tbOperators->model()->index(row, column);
    if (!ringing) {
        if (m_frozenNames->indexWidget(index))
            m_frozenNames->setIndexWidget(index, nullptr);
        return;
    }
    auto *blink = new QLabel;
    blink->setMargin(3);
    blink->setMovie(m_blinkMovie);
    m_frozenNames->setIndexWidget(index, blink);
}

void ZspMainWidget::ops_cxtMenu(const QPoint &pos)
{
    if (m_opsMenu)
        m_opsMenu->deleteLater();
    m_opsMenu = new QMenu(ui.tbOperators);

    const int row = ui.tbOperators->currentRow();
    const int column = ui.tbOperators->currentColumn();
    if (row < 0 || column < 0 || !ui.tbOperators->model())
        return;
    qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "row" << row << "column" << column;

    const QString queueName = ui.tbOperators->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const QTableWidgetItem *nameItem = ui.tbOperators->item(row, 0);
    QWidget *cell = ui.tbOperators->cellWidget(row, column);

    QString operatorName;
    int exten = 0;
    if (nameItem) {
        operatorName = nameItem->text();
        exten = nameItem->data(Qt::UserRole).toInt();
        if (operatorName.isEmpty())
            return;
    }

    const QString data = memberActionData(exten, queueIdFromName(queueName));
    auto *card = qobject_cast<wdgOperatorInfo *>(cell);
    // In the program's language, as the rest of the panel.
    if (card && card->operatorStatus() == 1) {
        m_removeMemberAction->setText(
            tr("Rimuovi %1 dalla coda \"%2\"").arg(MenuText::literal(operatorName), MenuText::literal(queueName)));
        m_removeMemberAction->setData(data);
        m_opsMenu->addAction(m_removeMemberAction);
    } else if (!cell && column >= 2 && nameItem) {
        m_addMemberAction->setText(
            tr("Aggiungi %1 alla coda \"%2\"").arg(MenuText::literal(operatorName), MenuText::literal(queueName)));
        m_addMemberAction->setData(data);
        m_opsMenu->addAction(m_addMemberAction);
    } else {
        return;
    }
    ReusedMenuEntries::readAsEntriesOf(m_opsMenu);
    m_opsMenu->exec(ContextMenuPlace::of(ui.tbOperators, pos));
}

void ZspMainWidget::addQueueMember()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !action->data().isValid())
        return;
    const QStringList parts = action->data().toString().split(kMemberActionSeparator, Qt::KeepEmptyParts);
    if (ctiConnected())
        m_ctiLib->addQueueDynamicMember(parts.last().toInt(), parts.first().toInt());
}

void ZspMainWidget::removeQueueMember()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action || !action->data().isValid())
        return;
    const QStringList parts = action->data().toString().split(kMemberActionSeparator, Qt::KeepEmptyParts);
    if (ctiConnected())
        m_ctiLib->removeQueueDynamicMember(parts.last().toInt(), parts.first().toInt());
}

void ZspMainWidget::onOperatorPausedRequest(int exten, int queueId, bool pause)
{
    if (ctiConnected())
        m_ctiLib->pauseQueues(pause, QString::number(exten), QStringLiteral("Requested by supervisor"),
                              QLatin1String("queue_") + QString::number(queueId));
}
