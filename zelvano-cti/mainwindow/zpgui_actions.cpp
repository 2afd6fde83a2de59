/*
 * Loads the main window's pictures, builds its actions and the settings menu, and reacts to missed
 * calls and to the request to mail the log. createIcons has to run before createActions, which
 * copies three of the loaded icons into new actions. createActions in turn needs the form's menu,
 * its views and the actions it only configures (transparency, layout, always on top) to exist.
 * After that the actions live on as the same objects, and retranslateActions changes only their
 * texts. A missed call starts a timer and may show a tray notice, while the call log tab's icon is
 * swapped one step per call of updateCdrIcon.
 */
#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "directory/calllogdaterange.h"

#include <QDesktopServices>
#include <QDir>
#include <QTimer>
#include <QUrl>

namespace {

// Where a log sent to support goes; the mail program composes the message.
const char SupportAddress[] = "supporto@zelvano.it";
const char ProductSite[] = "www.zelvano.it";

// Going through QPixmap reads the picture at once. A path that can't be loaded gives a null icon
// rather than an error, so a mistyped path shows only as a missing picture. The path is taken as
// Latin-1.
QIcon iconFrom(const char *path)
{
    return QIcon(QPixmap(QLatin1String(path)));
}

} // namespace

void ZPGui::createIcons()
{
    // Each row pairs the address of a member with its picture, so a new icon needs only a row
    // here. Two members may share a picture, as m_iconMail and m_iconMailboxEmpty do, and each can
    // still be changed without the other.
    const struct
    {
        QIcon *icon;
        const char *path;
    } icons[] = {
        {&m_iconApp, ":/images/zelvanoCTI.png"},
        {&m_iconCallInMissed, ":/images/no_answer_in.png"},
        {&m_iconCallInAnswered, ":/images/answer_in.png"},
        {&m_iconCallOutUnanswered, ":/images/no_answer_out.png"},
        {&m_iconCallOutAnswered, ":/images/answer_out.png"},
        {&m_iconLocalInMissed, ":/images/no_answer_local_in.png"},
        {&m_iconLocalInAnswered, ":/images/answer_local_in.png"},
        {&m_iconLocalOutUnanswered, ":/images/no_answer_local_out.png"},
        {&m_iconLocalOutAnswered, ":/images/answer_local_out.png"},
        {&m_iconMessageIn, ":/images/message_in.png"},
        {&m_iconOperator, ":/images/zoperator.png"},
        {&m_iconAddContact, ":/images/addContactIcon.png"},
        {&m_iconCtiDisconnected, ":/images/zctiDisconnected.png"},
        {&m_iconTrayDisconnected, ":/images/zctiDisconnectedIcon.png"},
        {&m_iconTrayRegistered, ":/images/zctiRegistered.png"},
        {&m_iconTrayUnregistered, ":/images/zctiUnregisteredIcon.png"},
        {&m_iconMobileLine, ":/images/mobileLine.png"},
        {&m_iconMail, ":/images/mailEmpty.png"},
        {&m_iconFixedLine, ":/images/fixedLine.png"},
        {&m_iconLedBlue, ":/images/led_blue.png"},
        {&m_iconLedGray, ":/images/led_gray.png"},
        {&m_iconLedRed, ":/images/led_red.png"},
        {&m_iconLedGreen, ":/images/led_green.png"},
        {&m_iconLedOrange, ":/images/led_orange.png"},
        {&m_iconLedYellow, ":/images/led_yellow.png"},
        {&m_iconDualRingOff, ":/images/dualRingRed.png"},
        {&m_iconDualRingOn, ":/images/dualRingGreen.png"},
        {&m_iconPause, ":/images/pausa.png"},
        {&m_iconDndOn, ":/images/dnd_on_btn.png"},
        {&m_iconDndOff, ":/images/dnd_off_btn.png"},
        {&m_iconRedirectOn, ":/images/redirect_on.png"},
        {&m_iconRedirectOff, ":/images/redirect_off.png"},
        {&m_iconRedirectOnButton, ":/images/redirect_on_btn.png"},
        {&m_iconMailboxEmpty, ":/images/mailEmpty.png"},
        {&m_iconMailboxNew, ":/images/mailIn.png"},
        {&m_iconBooking, ":/images/booking.png"},
        {&m_iconCancelBooking, ":/images/cancelbooking.png"},
        {&m_iconMissedCall, ":/images/MissedCall.png"},
        {&m_iconCallLog, ":/images/cdrIcon.png"},
    };
    // Writes through the pointer into the member itself. An action that was given the icon earlier
    // holds its own copy and would keep the old picture.
    for (const auto &entry : icons)
        *entry.icon = iconFrom(entry.path);
}

void ZPGui::createActions()
{
    m_actionBookCall = new QAction(m_iconBooking, tr("&Prenota chiamata"), this);
    m_actionCancelBooking = new QAction(m_iconCancelBooking, tr("&Annulla prenotazione chiamata"), this);
    m_actionSettings = new QAction(tr("&Impostazioni"), this);
    m_actionSendLog = new QAction(tr("Invia &log al supporto tecnico"), this);
    m_actionMinimize = new QAction(tr("Mi&nimizza"), this);
    m_actionRestore = new QAction(tr("&Ripristina"), this);
    m_actionQuit = new QAction(tr("&Esci"), this);
    m_actionConnect = new QAction(tr("&Connetti a ZelvanoPBX"), this);
    m_actionDisconnect = new QAction(tr("&Disconnetti da ZelvanoPBX"), this);
    m_actionPauseQueues = new QAction(tr("&Pausa sulla coda"), this);
    // Here and below, the view passed last is the action's parent: it deletes the action when it
    // is itself destroyed, so the pointer must not be used after the view is gone. Being the
    // parent does not put the action in any menu.
    m_actionCallCdr = new QAction(iconFrom(":/images/StartAudioCallBtn.png"), tr("&Chiama"), tvCdr);
    m_actionCallContact = new QAction(iconFrom(":/images/StartAudioCallBtn.png"), tr("&Chiama"), tvContacts);
    m_actionCallExten = new QAction(iconFrom(":/images/StartAudioCallBtn.png"), tr("&Chiama"), tvExtensions);
    m_actionSmsExten = new QAction(iconFrom(":/images/mailEmpty.png"), tr("&SMS"), tvExtensions);
    m_actionCallMobile = new QAction(iconFrom(":/images/mobilePhone.png"), tr("&Chiama"), tvExtensions);
    m_actionPickUp = new QAction(iconFrom(":/images/callPickup.png"), tr("&Preleva"), tvExtensions);
    m_actionPickUpInvite = new QAction(iconFrom(":/images/callPickupCond.png"), tr("&Preleva con invito"), tvExtensions);
    m_actionEmailExten = new QAction(iconFrom(":/images/mailEmpty.png"), tr("&Email"), tvExtensions);
    m_actionChatExten = new QAction(iconFrom(":/images/chatBig.png"), tr("&Chiama"), tvExtensions);
    m_actionTransferExten = new QAction(iconFrom(":/images/TransferActiveCall.png"), tr("&Trasferisci con offerta"),
                                        tvExtensions);
    m_actionSmsContact = new QAction(iconFrom(":/images/mailEmpty.png"), tr("&SMS"), tvContacts);
    m_actionSmsContact2 = new QAction(iconFrom(":/images/mailEmpty.png"), tr("&SMS"), tvContacts);
    m_actionForwardExten = new QAction(iconFrom(":/images/UnattendedTransferActiveCall.png"), tr("&Inoltra a"),
                                       tvExtensions);
    // The space at the end belongs to the text that tr() looks up. It must stay the same here, in
    // retranslateActions and in the translations, or the lookup fails and the Italian source text
    // is shown.
    m_actionUpdateContact = new QAction(iconFrom(":/images/updateContact.png"), tr("&Modifica contatto "), tvContacts);
    m_actionDeleteContact = new QAction(iconFrom(":/images/cancel.png"), tr("&Elimina contatto "), tvContacts);
    m_actionAddContact = new QAction(m_iconAddContact, tr("&Aggiungi contatto in rubrica"), tvCdr);
    m_actionSmsCdr = new QAction(iconFrom(":/images/mailEmpty.png"), tr("&SMS"), tvCdr);

    m_actionQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // The starting states fit a window that is on screen and has no connection: it can be
    // minimized but not restored, connected but not disconnected, and there are no queues to
    // pause. A disabled action ignores its shortcut too, so Ctrl+P does nothing until the pause
    // action is enabled.
    m_actionMinimize->setEnabled(true);
    m_actionRestore->setEnabled(false);
    m_actionPauseQueues->setCheckable(true);
    m_actionPauseQueues->setChecked(false);
    m_actionPauseQueues->setEnabled(false);
    m_actionDisconnect->setEnabled(false);
    m_actionPauseQueues->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));

    // The five entries added here use different mnemonic letters (C, D, P, I, E). A changed label
    // should keep them distinct, or one key press no longer picks a single entry.
    menuImpostazioni->addAction(m_actionConnect);
    menuImpostazioni->addAction(m_actionDisconnect);
    menuImpostazioni->addSeparator();
    menuImpostazioni->addAction(m_actionPauseQueues);
    menuImpostazioni->addAction(m_actionSettings);
    menuImpostazioni->addSeparator();
    menuImpostazioni->addAction(m_actionQuit);

    m_Layered_0_Action->setData(1);
    m_Layered_20_Action->setData(0.8);
    m_Layered_40_Action->setData(0.6);
    m_Layered_60_Action->setData(0.4);
    m_Layered_80_Action->setData(0.2);

    // These connections are matched by name at run time. Renaming a slot or changing its arguments
    // still compiles, and shows only as a warning when the program runs and an action that does
    // nothing.
    connect(m_actionDisconnect, SIGNAL(triggered()), this, SLOT(disconnectFromZ()));
    connect(m_actionConnect, SIGNAL(triggered()), this, SLOT(connectToZ()));
    connect(m_actionQuit, SIGNAL(triggered()), this, SLOT(quitApplication()));
    connect(m_actionRestore, SIGNAL(triggered()), this, SLOT(showNormal()));
    connect(m_actionMinimize, SIGNAL(triggered()), this, SLOT(showMinimized()));
    connect(m_actionSettings, SIGNAL(triggered()), this, SLOT(openConfigurationPanel()));
    connect(m_actionCancelBooking, SIGNAL(triggered()), this, SLOT(onCallBookingCanceled()));
    connect(m_actionBookCall, SIGNAL(triggered()), this, SLOT(onCallBooked()));
    // toggled also fires when code changes the check mark, so a setChecked() that alters the state
    // runs the slot as a click would.
    connect(m_alwaysOnTopAction, SIGNAL(toggled(bool)), this, SLOT(onAlwaysOnTopRequested(bool)));
    // triggered comes only from the user or from trigger(), so setting the check mark from code
    // does not run pauseQs. On a click the mark has already changed when the slot runs.
    connect(m_actionPauseQueues, SIGNAL(triggered()), this, SLOT(pauseQs()));
    connect(m_actionSendLog, SIGNAL(triggered()), this, SLOT(sendLogToSupport()));
    connect(m_actionsShowKeypad, SIGNAL(triggered()), this, SLOT(onShowKeypadTriggered()));
    connect(m_actionsShowFunctions, SIGNAL(triggered()), this, SLOT(onShowFuncButtonsTriggered()));
    for (QAction *layered : {m_Layered_0_Action, m_Layered_20_Action, m_Layered_40_Action, m_Layered_60_Action,
                             m_Layered_80_Action})
        connect(layered, SIGNAL(triggered()), this, SLOT(onTransparencyChangeRequest()));
    connect(m_actionsSlimMode, SIGNAL(triggered()), this, SLOT(onSlimModeSelected()));
    connect(m_actionExtendedMode, SIGNAL(triggered()), this, SLOT(onExtendedModeSelected()));
}

// Only texts are set: check marks, enabled states, icons, shortcuts and connections stay as they
// are, so this can run at any time after createActions. tr() finds a translation by its source
// text, so a label changed in one of the two methods must be changed in the other as well.
void ZPGui::retranslateActions()
{
    m_actionBookCall->setText(tr("&Prenota chiamata"));
    m_actionCancelBooking->setText(tr("&Annulla prenotazione chiamata"));
    m_actionSettings->setText(tr("&Impostazioni"));
    m_actionMinimize->setText(tr("Mi&nimizza"));
    m_actionRestore->setText(tr("&Ripristina"));
    m_actionQuit->setText(tr("&Esci"));
    m_actionPauseQueues->setText(tr("&Pausa sulla coda"));
    for (QAction *call : {m_actionCallCdr, m_actionCallContact, m_actionCallExten, m_actionCallMobile, m_actionChatExten})
        call->setText(tr("&Chiama"));
    m_actionPickUp->setText(tr("&Preleva"));
    m_actionPickUpInvite->setText(tr("&Preleva con invito"));
    m_actionTransferExten->setText(tr("&Trasferisci con offerta"));
    m_actionForwardExten->setText(tr("&Inoltra a"));
    m_actionUpdateContact->setText(tr("&Modifica contatto "));
    m_actionDeleteContact->setText(tr("&Elimina contatto "));
    m_actionAddContact->setText(tr("&Aggiungi contatto in rubrica"));
    m_actionConnect->setText(tr("&Connetti a ZCTI"));
    m_actionDisconnect->setText(tr("&Disconnetti da ZCTI"));
}

void ZPGui::updateCdrIcon()
{
    // Looked up on each call, so the icon stays with the call log even if the tabs are reordered.
    const int cdrPage = tabContactsWidget->indexOf(cdrTabWidget);
    // The flag records which picture is showing: true means the missed-call one. From false, the
    // first call shows the missed-call picture, the second the call log's, and so on. Code that
    // sets this tab's icon elsewhere must set the flag to match, or the next step shows the same
    // picture again.
    if (!m_cdrIconBlinkOn) {
        tabContactsWidget->setTabIcon(cdrPage, m_iconMissedCall);
        m_cdrIconBlinkOn = true;
    } else {
        tabContactsWidget->setTabIcon(cdrPage, m_iconCallLog);
        m_cdrIconBlinkOn = false;
    }
}

void ZPGui::onZctiMissedCall()
{
    if (m_clientMode == Softphone || m_phoneApi)
        return;
    // Comes before the tray checks, so the timer starts even when no notice can be shown. Starting
    // a running timer begins its interval again: with calls at 0, 100 and 200 ms, the next tick is
    // due at 500 ms.
    m_missedCallBlinkTimer->start(300);
    // Lines that give up together (their calls rang together) are told
    // once: the tray made a notice window for each, and a thousand lines
    // held the window for more than a second. The next notice comes once a
    // second has passed (never within the stretch of events at hand).
    if (!m_trayIcon || m_missedCallNoticeHeld)
        return;
    // The 10000 ms are a wish: some desktops choose for themselves how long a notice stays.
    m_trayIcon->showMessage(QStringLiteral("ZelvanoCTI"), tr("Nuove chiamate perse"), QSystemTrayIcon::Information,
                            10000);
    // Calls that come while this is set are dropped, not queued. With calls at 0, 400 and 1200 ms,
    // the first and the last show a notice and the middle one shows none.
    m_missedCallNoticeHeld = true;
    // With the window as context, the timer's function is not run once the window has been
    // destroyed, so it can't write to a dead object.
    QTimer::singleShot(1000, this, [this] { m_missedCallNoticeHeld = false; });
}

void ZPGui::onUpdateCdrCurrentDate()
{
    // "A" goes to today, unless the user has set it by hand.
    m_cdrDateRange->followToday();
}

void ZPGui::openZelvanoPbxUrl()
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << QStringLiteral("ZPGui: will be opened the external link to ") + QLatin1String(ProductSite) << RVNL::EndLine;
}

void ZPGui::sendLogToSupport()
{
    const QString link = QStringLiteral("mailto:") + QLatin1String(SupportAddress)
        + QStringLiteral("?subject=Invio log ZelvanoCTI&body=Log in allegato&attachment=\"") + QDir::homePath()
        + QStringLiteral("/ZCti/zphoneLog.txt\"");
    // The link holds raw spaces and quotes, and the home path may add more. Tolerant mode encodes
    // them, where strict mode would reject the link as invalid.
    QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}
