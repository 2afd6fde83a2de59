// The automatic actions page of ZSettingsDialog: the table of actions and
// the small editor that adds, changes and deletes them.
#include "settings/zsettingsdialog.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>

#include "settings/zmessageboxes.h"
#include "ui_zsettingsdialog.h"

namespace {
// Columns of the actions table.
enum { ColEvent = 0, ColType = 1, ColText = 2 };
} // namespace

void ZSettingsDialog::setupActionsModel(QStandardItemModel *model)
{
    model->clear();
    model->setColumnCount(3);
    model->setHeaderData(ColEvent, Qt::Horizontal, tr("E"));
    model->setHeaderData(ColType, Qt::Horizontal, tr("T.A."));
    model->setHeaderData(ColText, Qt::Horizontal, tr("Azione"));
    model->setHeaderData(ColEvent, Qt::Horizontal, tr("Evento a cui collegare l'azione"),
                         Qt::ToolTipRole);
    model->setHeaderData(ColType, Qt::Horizontal, tr("Tipologia di azione da avviare"),
                         Qt::ToolTipRole);
    model->setHeaderData(ColText, Qt::Horizontal, tr("Dettaglio azione"), Qt::ToolTipRole);
    // The headers keep their short texts on the screen; a screen reader,
    // which read "E" and "T.A." as letters, hears the words of the editor's
    // labels.
    model->setHeaderData(ColEvent, Qt::Horizontal, tr("Evento"), Qt::AccessibleTextRole);
    model->setHeaderData(ColType, Qt::Horizontal, tr("Tipologia di azione"), Qt::AccessibleTextRole);
}

void ZSettingsDialog::resetActionsTable()
{
    QTableView *table = m_ui->tbEventsAction;
    if (table->model() != m_actionsModel)
        table->setModel(m_actionsModel);
    QHeaderView *header = table->horizontalHeader();
    // The two code columns are narrower than the style's usual minimum, but
    // never narrower than their longest code: a cut code reads "U…".
    header->setMinimumSectionSize(30);
    const QFontMetrics metrics(table->font());
    const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
    auto codeWidth = [&metrics, margin](std::initializer_list<const char *> codes) {
        int width = 30;
        for (const char *code : codes)
            width = qMax(width, metrics.horizontalAdvance(QLatin1String(code)) + margin);
        return width;
    };
    header->setSectionResizeMode(ColEvent, QHeaderView::Fixed);
    header->resizeSection(ColEvent, codeWidth({"IN", "RIS", "FIN"}));
    header->setSectionResizeMode(ColType, QHeaderView::Fixed);
    header->resizeSection(ColType, codeWidth({"URL", "EXE"}));
    header->setSectionResizeMode(ColText, QHeaderView::Stretch);
    header->setStretchLastSection(true);
}

void ZSettingsDialog::fillActionsTable()
{
    setupActionsModel(m_actionsModel);
    resetActionsTable();
    m_actionsModel->setRowCount(m_actionsMap.size());

    for (auto it = m_actionsMap.cbegin(); it != m_actionsMap.cend(); ++it) {
        const int row = it.key();

        auto *event = new QStandardItem;
        switch (it->event()) {
        case AutoActionOnRinging:
            event->setText(QStringLiteral("IN"));
            event->setToolTip(tr("Chiamata in arrivo (squillo)"));
            break;
        case AutoActionOnAnswered:
            event->setText(QStringLiteral("RIS"));
            event->setToolTip(tr("Risposta ad una chiamata"));
            break;
        case AutoActionOnFinished:
            event->setText(QStringLiteral("FIN"));
            event->setToolTip(tr("Chiusura di una chiamata (riaggancio)"));
            break;
        default:
            break;
        }
        if (!event->text().isEmpty())
            event->setData(it->event(), ActionValueRole);
        // The code is for the eye; a screen reader says what it stands for.
        event->setData(event->toolTip(), Qt::AccessibleTextRole);

        auto *type = new QStandardItem;
        switch (it->type()) {
        case AutoActionOpenUrl:
            type->setText(QStringLiteral("URL"));
            type->setToolTip(tr("Apri un Url personalizzato"));
            break;
        case AutoActionRunProgram:
            type->setText(QStringLiteral("EXE"));
            type->setToolTip(tr("Esegui un processo o uno script"));
            break;
        default:
            break;
        }
        if (!type->text().isEmpty())
            type->setData(it->type(), ActionValueRole);
        type->setData(type->toolTip(), Qt::AccessibleTextRole);

        m_actionsModel->setItem(row, ColEvent, event);
        m_actionsModel->setItem(row, ColType, type);
        m_actionsModel->setItem(row, ColText, new QStandardItem(it->text()));
    }
    // Rebuilt, the table has no current row, and says so to nobody: the
    // editor would go on showing (and offering to change or delete) an
    // action that moved or is gone.
    onNewActionSelected(m_ui->tbEventsAction->currentIndex());
}

void ZSettingsDialog::makeActionCurrent(int row)
{
    const QModelIndex index = m_actionsModel->index(row, ColText);
    if (!index.isValid())
        return;
    m_ui->tbEventsAction->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ZSettingsDialog::onNewActionSelected(const QModelIndex &index)
{
    const bool valid = index.row() >= 0 && index.column() >= 0 && index.model() != nullptr;
    m_ui->pbDeleteAction->setEnabled(valid);
    m_ui->pbEditAction->setEnabled(valid);

    if (valid) {
        const QAbstractItemModel *model = index.model();
        const int row = index.row();
        m_ui->cbActionEvent->setCurrentIndex(
            model->index(row, ColEvent).data(ActionValueRole).toInt());
        m_ui->cbActionType->setCurrentIndex(
            model->index(row, ColType).data(ActionValueRole).toInt());
        m_ui->txtAction->clear();
        m_ui->txtAction->setText(model->index(row, ColText).data().toString());
    } else {
        m_ui->cbActionEvent->setCurrentIndex(0);
        m_ui->cbActionType->setCurrentIndex(0);
        m_ui->txtAction->clear();
    }
    m_ui->gbSetAction->setEnabled(false);
    // An edit under way was of the row shown before.
    m_actionEditMode = false;
    m_editedActionRow = -1;
}

void ZSettingsDialog::onActionEditRequest()
{
    m_actionEditMode = true;
    // The action changed is the one the editor shows: the current row.
    m_editedActionRow = m_ui->tbEventsAction->currentIndex().row();
    m_ui->gbSetAction->setEnabled(true);
    // The editor takes the keyboard, before this button is disabled under
    // it: it handed the keyboard on to the check box below, away from the
    // fields just opened, and a reader heard that box first.
    m_ui->cbActionEvent->setFocus(Qt::OtherFocusReason);
    m_ui->pbDeleteAction->setEnabled(false);
    m_ui->pbEditAction->setEnabled(false);
    m_ui->pbSaveAction->show();
}

void ZSettingsDialog::onActionAddRequest()
{
    m_actionEditMode = false;
    m_ui->cbActionEvent->setCurrentIndex(0);
    m_ui->cbActionType->setCurrentIndex(0);
    m_ui->txtAction->clear();
    m_ui->gbSetAction->setEnabled(true);
    m_ui->pbDeleteAction->setEnabled(false);
    m_ui->pbEditAction->setEnabled(false);
    m_ui->pbSaveAction->show();
    // The editor takes the keyboard, as when an action is changed; it lies
    // above the button, where Tab would reach it only after going round.
    m_ui->cbActionEvent->setFocus(Qt::OtherFocusReason);
}

void ZSettingsDialog::addPlaceHolder()
{
    static const char *const placeholders[] = {
        "<callernum>", "<callername>", "<callercompany>", "<callerunit>", "<extenNum>", "<uid>",
    };
    const int index = m_ui->cbPlaceHolder->currentIndex();
    if (index < 0 || index >= int(sizeof(placeholders) / sizeof(placeholders[0])))
        return;
    m_ui->txtAction->insert(QString::fromLatin1(placeholders[index]));
}

void ZSettingsDialog::onUpdateActionRequest()
{
    if (m_ui->txtAction->text().isEmpty()) {
        ZMessageBoxes::warning(this, tr("Errore"),
                               tr("Il campo \"Azione\" non può essere vuoto"));
        return;
    }

    int saved = -1;
    if (m_actionEditMode) {
        auto it = m_actionsMap.find(m_editedActionRow);
        if (it != m_actionsMap.end()) {
            it->setEvent(m_ui->cbActionEvent->currentIndex());
            it->setType(m_ui->cbActionType->currentIndex());
            it->setText(m_ui->txtAction->text());
            saved = it.key();
        }
    } else {
        saved = m_actionsMap.size();
        m_actionsMap.insert(saved, AutomaticAction(m_ui->txtAction->text(), m_ui->cbActionType->currentIndex(),
                                                   m_ui->cbActionEvent->currentIndex()));
    }

    m_ui->gbSetAction->setEnabled(false);
    fillActionsTable();
    m_actionEditMode = false;
    m_editedActionRow = -1;
    // The action just saved is the one highlighted and shown, and the
    // keyboard is on it: the editor, disabled with the keyboard in it, left
    // the dialog with no control on the keyboard, and Tab started again at
    // its top.
    makeActionCurrent(saved);
    m_ui->tbEventsAction->setFocus(Qt::OtherFocusReason);
}

void ZSettingsDialog::onActionDeleteRequest()
{
    const bool keyboardOnButton = focusWidget() == m_ui->pbDeleteAction;
    ZMessageBoxes::Request question;
    question.icon = QMessageBox::Question;
    question.parent = this;
    question.title = tr("Conferma cancellazione azione");
    question.text = tr("Si è sicuri di voler cancellare questa azione?");
    question.buttons = QMessageBox::Ok | QMessageBox::No;
    if (ZMessageBoxes::ask(question) != QMessageBox::Ok) {
        m_ui->pbSaveAction->hide();
        return;
    }

    // The action shown is the current row's.
    const int key = m_ui->tbEventsAction->currentIndex().row();
    if (m_actionsMap.contains(key)) {
        // Keys stay 0 .. n-1: every later action moves down by one.
        QMap<int, AutomaticAction> renumbered;
        for (auto it = m_actionsMap.cbegin(); it != m_actionsMap.cend(); ++it) {
            if (it.key() != key)
                renumbered.insert(renumbered.size(), it.value());
        }
        m_actionsMap = renumbered;
    }
    fillActionsTable();
    m_ui->gbSetAction->setEnabled(false);
    m_ui->pbSaveAction->hide();
    // Disabled with its action gone, the delete button handed the keyboard
    // on to the check box below; it stays in the row of buttons, on the one
    // still enabled (no action is chosen now).
    if (keyboardOnButton)
        m_ui->pbAddAction->setFocus(Qt::OtherFocusReason);
}
