#include "settings/zsettingsdialog.h"

#include <QAbstractSocket>
#include <QCursor>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>

#include "settings/pagescrollarea.h"
#include "settings/windowframefit.h"
#include "settings/zmessageboxes.h"
#include "settings/tabrowname.h"
#include "settings/zsettingsfiles.h"
#include "ui_zsettingsdialog.h"

namespace {
const QString kProgramVersion = QStringLiteral("2.1.643.0");
}

ZSettingsDialog::ZSettingsDialog(const QString &user, const QString &password,
                                 const QString &address, QWidget *parent)
    : QDialog(parent),
      m_ui(new Ui::ZSettingsDialog),
      m_cmdUser(user),
      m_cmdPassword(password),
      m_cmdAddress(address)
{
    m_ui->setupUi(this);
    // The other pages scroll as the main one does: at 200 % on a 1366 x 768
    // screen the actions page alone was taller than the screen, and the
    // dialog with it, Salva and Annulla below the screen's edge.
    for (QWidget *page : {m_ui->tab, m_ui->tab_2}) {
        auto *area = new PageScrollArea;
        area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->takeLayoutOf(page);
    }
    // The action's fields wait for an action to edit. Disabled here, not in
    // the form: a label made inside a disabled group is named after the
    // group for good by the toolkit, so a screen reader heard the group's
    // title for each of the action's fields instead of their labels.
    m_ui->gbSetAction->setEnabled(false);

    // A word-wrapped label inside a tab page gets no height-for-width from
    // the tab widget and would be cut to two lines: reserve the lines it
    // needs at the narrowest width the dialog allows (four nested margins
    // on each side: dialog, tab page, group box, grid).
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    m_ui->label_5->setMinimumHeight(m_ui->label_5->heightForWidth(minimumWidth() - 8 * margin));

    m_ui->pbSaveAction->hide();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_actionsModel = new QStandardItemModel(this);
    setupActionsModel(m_actionsModel);

    m_ui->cbIpAddresses->setEnabled(false);
    // Loose on purpose (the dot stands for any separator): the full check
    // of the address happens on Save.
    m_ui->txtZAddress->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{1,3}(.[0-9]{1,3}){3,3}")), this));

    m_zctiIniPath = ZSettingsFiles::zctiIniPath();
    m_orxIniPath = ZSettingsFiles::orxIniPath();

    const auto addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            m_ui->cbIpAddresses->addItem(a.toString());
    }
    m_ui->zPhoneGb->hide();
    // The audio page holds nothing but the softphone's devices: without an
    // engine it would be blank, so it joins the tabs when one is attached.
    m_ui->tabZctiSettings->removeTab(m_ui->tabZctiSettings->indexOf(m_ui->tab_2));
    TabRowName::follow(m_ui->tabZctiSettings);

    connect(m_ui->chkShowPass, &QCheckBox::clicked, this, &ZSettingsDialog::showPassChars);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &ZSettingsDialog::changeSettings);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this,
            &ZSettingsDialog::onCancelRequested);
    connect(m_ui->pbPlaceHolder, &QPushButton::clicked, this, &ZSettingsDialog::addPlaceHolder);
    // The editor shows the row that is current, however it became so: a
    // click, the arrow keys, Home and End, the focus coming into the table.
    m_ui->tbEventsAction->setModel(m_actionsModel);
    // One action at a time: the highlighted row and the current one are
    // the same (a row reached with Ctrl and the arrows was current without
    // being highlighted).
    m_ui->tbEventsAction->setSelectionMode(QAbstractItemView::SingleSelection);
    // Actions are changed through the editor above the table only: a cell
    // typed over in place (a key, a double click, F2) changed the table but
    // no action, and the dialog's Salva stored the old text without a word.
    m_ui->tbEventsAction->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control, the arrows walk its rows:
    // taking Tab (and Shift+Tab, Ctrl+Tab) from cell to cell, the table kept
    // the keyboard for good, and the buttons that change or delete the
    // action shown were out of its reach.
    m_ui->tbEventsAction->setTabKeyNavigation(false);
    connect(m_ui->tbEventsAction->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onNewActionSelected(current); });
    connect(m_ui->tbEventsAction, &QAbstractItemView::clicked, this,
            &ZSettingsDialog::onNewActionSelected);
    connect(m_ui->pbEditAction, &QPushButton::clicked, this,
            &ZSettingsDialog::onActionEditRequest);
    connect(m_ui->pbDeleteAction, &QPushButton::clicked, this,
            &ZSettingsDialog::onActionDeleteRequest);
    connect(m_ui->pbAddAction, &QPushButton::clicked, this, &ZSettingsDialog::onActionAddRequest);
    connect(m_ui->pbSaveAction, &QPushButton::clicked, this,
            &ZSettingsDialog::onUpdateActionRequest);

    // Labelled before reading, so that the dialog of a first run already
    // shows "Salva" and "Annulla".
    labelButtonsAndTips();
    readSettings();
    restoreZctiSettings();
}

ZSettingsDialog::~ZSettingsDialog()
{
    releasePhoneApi();
    delete m_ui;
}

void ZSettingsDialog::labelButtonsAndTips()
{
    m_ui->lblVers->setText(tr("Vers. ") + kProgramVersion);
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Salva"));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Annulla"));
    m_ui->chkDropArea->setToolTip(
        tr("Se abilitato l'applicazione innesca una chiamata\n"
           "semplicemente trascinandovi sopra una stringa di testo\n"
           "contenente il numero da chiamare.\n"
           "L'applicazione provvede in automatico a rimuovere\n"
           "spazi e altri caratteri speciali."));
    m_ui->rbCopy2CallEnabled->setToolTip(
        tr("Se abilitato è possibile richiedere l'avvio di una chiamata\n"
           "semplicemente selezionando la stringa contenente il numero\n"
           "e copiandola nella clipboard.\n"
           "Una volta copiata la stringa l'applicazione provvede in automatico\n"
           "a rimuovere spazi e altri caratteri speciali\n"
           "e chiede all'utente conferma prima di avviare la chiamata."));
}

void ZSettingsDialog::retranslate()
{
    m_ui->retranslateUi(this);
    labelButtonsAndTips();
}

int ZSettingsDialog::exec()
{
    m_stored.user = m_ui->txtUsername->text();
    m_stored.password = m_ui->txtPwd->text();
    m_stored.address = m_ui->txtZAddress->text();
    m_stored.dropArea = m_ui->chkDropArea->isChecked();
    m_stored.copyToCall = m_ui->rbCopy2CallEnabled->isChecked();
    m_stored.actionsToExten = m_ui->cbExtenAction->isChecked();
    m_stored.outboundActions = m_ui->cbOutboundAction->isChecked();
    m_stored.language = m_ui->cbLanguage->currentIndex();
    // A language change puts Qt's standard texts ("OK") back on the
    // button box after the dialog labelled it: label it again.
    labelButtonsAndTips();
    fitToScreen();
    WindowFrameFit::fitOnceFramed(this);
    return QDialog::exec();
}

void ZSettingsDialog::fitToScreen()
{
    // The whole main page needs about 800 pixels of height: on a lower
    // screen (a 1366 x 768 laptop) the dialog went past the screen's edge
    // with Salva and Annulla. It opens as large as its pages want, as far
    // as the screen it opens on allows, and the main page scrolls.
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen *screen = anchor ? anchor->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The page's scroll area hears nothing of changes inside the page (a
    // label given its lines, texts of another language): the size hints
    // kept of it and of the tabs around it are dropped first.
    const QList<PageScrollArea *> pages = findChildren<PageScrollArea *>();
    for (PageScrollArea *page : pages)
        page->updateGeometry();
    m_ui->tabZctiSettings->updateGeometry();
    const QList<QLayout *> layouts = findChildren<QLayout *>();
    for (QLayout *each : layouts)
        each->invalidate();
    // The window manager's frame is only known once the dialog was shown:
    // the dialog is fitted again, with its frame, once it is framed.
    const QMargins frame = WindowFrameFit::frameMargins(this);
    const int frameHeight = frame.top() + frame.bottom();
    const int frameWidth = frame.left() + frame.right();
    QSize wanted = sizeHint().expandedTo(minimumSize());
    if (wanted.height() > area.height() - frameHeight) {
        wanted.setHeight(area.height() - frameHeight);
        // Room for the page's scroll bar beside the fields.
        wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }
    wanted.setWidth(qMin(wanted.width(), area.width() - frameWidth));
    resize(wanted.expandedTo(minimumSizeHint()));
}

void ZSettingsDialog::reject()
{
    // The Escape key lands here too: it cancels like "Annulla".
    onCancelRequested();
}

void ZSettingsDialog::showPassChars()
{
    m_ui->txtPwd->setEchoMode(m_ui->chkShowPass->isChecked() ? QLineEdit::Normal
                                                             : QLineEdit::Password);
}

bool ZSettingsDialog::checkIpAddressSintax(const QString &text)
{
    QHostAddress address;
    return address.setAddress(text);
}

void ZSettingsDialog::restoreZctiSettings()
{
    // Device names and the local address follow their own rules (below and
    // on the softphone page).
    m_effective.user = m_stored.user;
    m_effective.password = m_stored.password;
    m_effective.address = m_stored.address;
    m_effective.appMode = m_stored.appMode;
    m_effective.language = m_stored.language;
    m_effective.dropArea = m_stored.dropArea;
    m_effective.copyToCall = m_stored.copyToCall;
    m_effective.popup = m_stored.popup;
    m_effective.actionsToExten = m_stored.actionsToExten;
    m_effective.outboundActions = m_stored.outboundActions;
    m_effective.phoneUser = m_stored.phoneUser;
    m_effective.phonePwd = m_stored.phonePwd;

    m_ui->txtUsername->setText(m_stored.user);
    m_ui->txtPwd->setText(m_stored.password);
    m_ui->txtZAddress->setText(m_stored.address);
    m_ui->cbStartMinimized->setChecked(m_startMinimized);
    m_ui->cbOutlookImport->setChecked(m_outlookImport);
    m_ui->chkDropArea->setChecked(m_stored.dropArea);
    m_ui->chkPopup->setChecked(m_stored.popup);
    m_ui->cbExtenAction->setChecked(m_stored.actionsToExten);
    m_ui->cbOutboundAction->setChecked(m_stored.outboundActions);
    m_ui->cbLanguage->setCurrentIndex(m_effective.language);
    m_ui->txtPhoneUsername->setText(m_effective.phoneUser);
    m_ui->txtPhonePwd->setText(m_effective.phonePwd);

    const int mic = m_ui->cbMicDev->findText(m_stored.micDevice);
    if (mic >= 0)
        m_ui->cbMicDev->setCurrentIndex(mic);
    const int spk = m_ui->cbSpkDev->findText(m_stored.spkDevice);
    if (spk >= 0)
        m_ui->cbSpkDev->setCurrentIndex(spk);
    const int ring = m_ui->cbRingDev->findText(m_stored.ringDevice);
    if (ring >= 0)
        m_ui->cbRingDev->setCurrentIndex(ring);
    m_effective.micDevice = m_stored.micDevice;
    m_effective.spkDevice = m_stored.spkDevice;
    m_effective.ringDevice = m_stored.ringDevice;

    m_ui->rbCopy2CallEnabled->setChecked(m_effective.copyToCall);
    m_ui->cbAppMode->setCurrentIndex(m_effective.appMode);

    fillActionsTable();
}

void ZSettingsDialog::onCancelRequested()
{
    // Actions added, changed or deleted since the last save are taken back
    // with the rest: the user cancelled them.
    m_actionsMap = m_savedActions;
    restoreZctiSettings();
    m_ui->gbSetAction->setEnabled(false);
    QDialog::reject();
}

void ZSettingsDialog::applyMainParameters()
{
    m_effective.user = m_ui->txtUsername->text();
    m_effective.password = m_ui->txtPwd->text();
    m_effective.address = m_ui->txtZAddress->text();
    // Without an attached engine the device boxes are empty: the names
    // read from the file stay as they are.
    if (m_phoneEngine) {
        m_effective.spkDevice = m_ui->cbSpkDev->currentText();
        m_effective.micDevice = m_ui->cbMicDev->currentText();
        m_effective.ringDevice = m_ui->cbRingDev->currentText();
    }
    m_effective.appMode = m_ui->cbAppMode->currentIndex();
    m_effective.language = m_ui->cbLanguage->currentIndex();
    m_stored.phoneUser = m_effective.phoneUser = m_ui->txtPhoneUsername->text();
    m_stored.phonePwd = m_effective.phonePwd = m_ui->txtPhonePwd->text();
}

void ZSettingsDialog::revertMainParameterFields()
{
    // A declined change must not linger in the form, where the engine
    // settings file and the desk-phone set-up would pick it up later.
    m_ui->txtZAddress->setText(m_stored.address);
    m_ui->txtUsername->setText(m_stored.user);
    m_ui->txtPwd->setText(m_stored.password);
    m_ui->cbAppMode->setCurrentIndex(m_stored.appMode);
    m_ui->cbLanguage->setCurrentIndex(m_stored.language);
    m_ui->txtPhoneUsername->setText(m_stored.phoneUser);
    m_ui->txtPhonePwd->setText(m_stored.phonePwd);
}

void ZSettingsDialog::changeSettings()
{
    if (!checkIpAddressSintax(m_ui->txtZAddress->text())) {
        ZMessageBoxes::warning(
            this, tr("Errore di indirizzamento"),
            tr("L'indirizzo IP fornito per il ZelvanoPBX non è in un formato valido"));
        m_ui->txtZAddress->setText(m_effective.address);
        return;
    }

    bool servicesChanged = false;
    if (m_ui->chkDropArea->isChecked() != m_stored.dropArea
        || m_ui->rbCopy2CallEnabled->isChecked() != m_stored.copyToCall
        || m_ui->cbStartMinimized->isChecked() != m_startMinimized
        || m_ui->cbExtenAction->isChecked() != m_stored.actionsToExten
        || m_ui->cbOutboundAction->isChecked() != m_stored.outboundActions
        || m_ui->cbOutlookImport->isChecked() != m_outlookImport
        || m_ui->chkPopup->isChecked() != m_stored.popup) {
        m_stored.dropArea = m_effective.dropArea = m_ui->chkDropArea->isChecked();
        m_stored.copyToCall = m_effective.copyToCall = m_ui->rbCopy2CallEnabled->isChecked();
        m_startMinimized = m_ui->cbStartMinimized->isChecked();
        m_stored.actionsToExten = m_effective.actionsToExten = m_ui->cbExtenAction->isChecked();
        m_stored.outboundActions = m_effective.outboundActions =
            m_ui->cbOutboundAction->isChecked();
        m_outlookImport = m_ui->cbOutlookImport->isChecked();
        m_stored.popup = m_effective.popup = m_ui->chkPopup->isChecked();
        servicesChanged = true;
    }

    bool devicesChanged = false;
    if (deviceChoiceDiffers()) {
        rewriteEngineDevices();
        devicesChanged = true;
    }

    const bool modeOrLanguageChanged = m_ui->cbAppMode->currentIndex() != m_stored.appMode
                                       || m_ui->cbLanguage->currentIndex() != m_stored.language;
    const bool mainChanged = m_ui->txtZAddress->text() != m_stored.address
                             || m_ui->txtUsername->text() != m_stored.user
                             || m_ui->txtPwd->text() != m_stored.password || modeOrLanguageChanged
                             || m_ui->txtPhoneUsername->text() != m_stored.phoneUser
                             || m_ui->txtPhonePwd->text() != m_stored.phonePwd;

    if (!mainChanged) {
        saveSettings();
    } else if (m_firstRun) {
        m_firstRun = false;
        applyMainParameters();
        saveSettings();
        m_stored.user = m_effective.user;
        m_stored.password = m_effective.password;
        m_stored.address = m_effective.address;
        m_stored.localIp = m_effective.localIp;
        m_stored.appMode = m_effective.appMode;
        m_stored.language = m_effective.language;
    } else {
        ZMessageBoxes::Request question;
        question.icon = QMessageBox::Question;
        question.title = tr("Modificati i parametri principali del ZCTI.");
        question.text =
            modeOrLanguageChanged
                ? tr("I cambiamenti relativi alla tipologia di applicazione o alla lingua "
                     "dell'interfaccia saranno operativi al prossimo riavvio dell'applicazione "
                     "stessa. Si è sicuri di volere applicare immediatamente le modifiche e "
                     "riavviare l'applicazione?")
                : tr("Cambiare i parametri del softphone richiede la chiusura di eventuali "
                     "chiamate telefoniche in corso. Si è sicuri di voler applicare "
                     "immediatamente le modifiche?");
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        question.buttonTexts = {{QMessageBox::Yes, tr("Salva e riavvia")},
                                {QMessageBox::No, tr("Annulla")}};
        if (ZMessageBoxes::ask(question) == QMessageBox::Yes) {
            applyMainParameters();
            saveSettings();
            emit sigRestartRequested(true);
            hide();
            return;
        }
        revertMainParameterFields();
    }

    m_ui->gbSetAction->setEnabled(false);
    accept();
    if (devicesChanged)
        emit sigAudioDeviceChanged();
    if (servicesChanged)
        emit sigZctiServicesChanged();
}

void ZSettingsDialog::setApplicationMode(int mode)
{
    m_ui->cbAppMode->setCurrentIndex(mode);
    m_stored.appMode = mode;
    m_ui->rbCopy2CallEnabled->setEnabled(true);

    switch (mode) {
    case 2:
        m_ui->zPhoneGb->setEnabled(true);
        m_ui->gbPhoneAccount->setEnabled(false);
        m_ui->chkDropArea->setEnabled(true);
        m_ui->cbOutlookImport->setEnabled(true);
        break;
    case 1:
        m_ui->zPhoneGb->setEnabled(false);
        m_ui->gbPhoneAccount->setEnabled(true);
        m_ui->chkDropArea->setEnabled(true);
        m_ui->cbOutlookImport->setEnabled(true);
        break;
    case 0:
        m_ui->zPhoneGb->setEnabled(false);
        m_ui->gbPhoneAccount->setEnabled(false);
        m_stored.dropArea = false;
        m_ui->chkDropArea->setEnabled(false);
        m_ui->chkDropArea->setChecked(false);
        m_ui->cbOutlookImport->setEnabled(false);
        m_ui->cbOutlookImport->setChecked(false);
        break;
    default:
        break;
    }
    restoreZctiSettings();
}

void ZSettingsDialog::setCodecList(const QString &codecsOrder)
{
    const QStringList codecs = codecsOrder.split(QLatin1Char(','));
    m_ui->txtCodec->clear();
    QString text;
    for (int i = 0; i < codecs.size(); ++i)
        text += QString::number(i + 1) + QStringLiteral(". ") + codecs.at(i)
                + QStringLiteral("   |");
    m_ui->txtCodec->setText(text);
}
