#include "mainwindow/zpgui.h"

#include "mainwindow/automaticactionlauncher.h"
#include "mainwindow/cticallinfo.h"
#include "mainwindow/customlinearea.h"
#include "mainwindow/dlgzphone.h"
#include "mainwindow/windowplacement.h"
#include "mainwindow/zphonelogger.h"

#include "calls/callsresources.h"
#include "calls/wdgballoonmessage.h"
#include "calls/wdgchattab.h"
#include "devices/zengineshutdown.h"
#include "devices/zpengine.h"
#include "directory/calllogdaterange.h"
#include "directory/cdrfilterproxymodel.h"
#include "directory/cdritemdelegate.h"
#include "directory/contactfilterproxymodel.h"
#include "directory/contactitemdelegate.h"
#include "directory/datefilterproxymodel.h"
#include "directory/directoryresources.h"
#include "directory/directoryroles.h"
#include "directory/dlgcontactedit.h"
#include "directory/dropwidget.h"
#include "directory/extenfavouritefilterproxymodel.h"
#include "directory/extenfilterproxymodel.h"
#include "directory/extenitemdelegate.h"
#include "settings/windowframefit.h"
#include "settings/windowscrollarea.h"
#include "settings/zsettingsdialog.h"
#include "supervisor/zspmainwidget.h"
#include "zctilib.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QMovie>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QTranslator>

// The window's pictures come from its own resources and from those of the
// directory, call and supervisor areas.
static void initMainWindowResources()
{
    Q_INIT_RESOURCE(mainwindow);
    Q_INIT_RESOURCE(supervisor);
    initCallsResources();
    initDirectoryResources();
}

ZPGui::ZPGui(QString user, QString password, QString address, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    initMainWindowResources();
    m_muxExtenModel.setUnlockWord("unLock");

    m_periodicDataTimer = new QTimer;
    m_blinkMovie = new QMovie(QStringLiteral(":/images/m_blinking_animation_18.gif"));
    m_extenStatusTimer = new QTimer(this);
    m_contactsRefreshTimer = new QTimer(this);
    m_translator = new QTranslator;
    m_qtTranslator = new QTranslator;
    m_clipboard = QApplication::clipboard();
    m_loaderMovie = new QMovie(QStringLiteral(":/images/loader.gif"));
    m_reconnectTimer = new QTimer(this);
    m_contactSearchTimer = new QTimer(this);
    m_extSearchTimer = new QTimer(this);
    m_missedCallBlinkTimer = new QTimer(this);
    // Both movies wake the event loop at every frame. The blink keeps its
    // frames decoded; the loader runs only while its label is on screen
    // (see eventFilter), since it is seen only while contacts load.
    m_blinkMovie->setCacheMode(QMovie::CacheAll);
    m_blinkMovie->start();

    m_actionLauncher = new AutomaticActionLauncher(this);
    connect(m_actionLauncher, &AutomaticActionLauncher::launchFailed, this, &ZPGui::onAutomaticActionFailed);

    m_settingsDialog = new ZSettingsDialog(user, password, address);
    onLanguageChangeRequested(m_settingsDialog->getLanguage());
    initLogger();
    for (const QString &note : m_settingsDialog->readNotes())
        ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO) << note << RVNL::EndLine;
    // The first dialog may have failed to save before the log was open.
    logSettingsWriteNotes();
    connect(m_settingsDialog, &ZSettingsDialog::sigSettingsNotSaved, this, &ZPGui::logSettingsWriteNotes);
    initZctiLib();
    setupGuiLayout();
    lblUpdating->setMovie(m_loaderMovie);
    lblUpdating->installEventFilter(this);

    m_cdrDateProxy = new DateFilterProxyModel(this);
    m_cdrDateProxy->setFilterMinimumDate(cdrDateFrom->date());
    m_cdrDateProxy->setFilterMaximumDate(cdrDateTo->date());
    m_cdrProxy = new CdrFilterProxyModel;

    m_extenDelegate = new extenItemDelegate(tvExtensions, m_rowHeight);
    m_favouritesDelegate = new extenItemDelegate(tvFavourites, m_rowHeight);
    m_contactDelegate = new contactItemDelegate(tvContacts, m_rowHeight);
    m_cdrDelegate = new cdrItemDelegate(m_cdrRowHeight);
    initExtensionsModel();

    m_cdrModel = new QStandardItemModel;
    m_ctiLib->enableOutlookContacts(m_settingsDialog->isOutlookImportEnabled());
    connectToZ();
}

ZPGui::~ZPGui()
{
    // The CTI library logs off in its own destruction; the own extension
    // leaves the pause state on its queues first. A session that quit or
    // logged off did both already.
    if (m_ctiConnected && m_ctiLib && m_ctiLib->isConnected())
        m_ctiLib->pauseQueues(false, QString(), QString(), QString());
    qDeleteAll(m_zctiCallsMap);
    if (m_engine && m_engine->isStarted())
        m_engine->shutdown();
    delete m_engine;
    m_engine = nullptr;
    disconnect(m_engineStartAfterShutdown);
    ZEngineShutdown::instance()->waitForAll();

    // Holders of the library's pointer go first.
    qDeleteAll(m_chatTabsMap);
    qDeleteAll(m_namedChatTabs);
    // Balloons are windows of their own: those still on the screen (a
    // ringing softphone call's stays until it is handled) and those waiting
    // for a place go with the window, or they stayed on the screen with
    // buttons that reach nothing.
    qDeleteAll(m_shownBalloons);
    qDeleteAll(m_waitingBalloons);
    delete m_supervisorPanel;
    delete m_dropWidget;
    delete m_ctiLib;
    m_ctiLib = nullptr;

    if (m_translator)
        QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator);
    delete m_qtTranslator;
    delete m_forwardDialog;
    delete m_settingsDialog;
    delete m_periodicDataTimer;
    delete m_blinkMovie;
    delete m_loaderMovie;
    delete m_dialledNumbersModel;
    delete m_cdrModel;
    delete m_cdrProxy;
    delete m_contactsProxy;
    delete m_contactsModel;
    delete m_extenDelegate;
    delete m_favouritesDelegate;
    delete m_contactDelegate;
    delete m_cdrDelegate;
}

void ZPGui::setupGuiLayout()
{
    setupUi(this);
    installLineArea();
    installContentArea();
    txtExtSearch->setPlaceholderText(tr("cerca interno"));
    txtContactsSearch->setPlaceholderText(tr("cerca contatto in rubrica"));
    txtCdrSearch->setPlaceholderText(tr("cerca contatto nel registro chiamate"));

    m_supervisorPanel = new ZspMainWidget;
    m_supervisorPanel->hide();
    m_supervisorPanel->setExtensionsMap(&m_extensionsMap);

    setWindowTitle(m_title);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    m_dropWidget = new dropWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_dropWidget->hide();

    m_settingsDialog->getVolumes(&m_micLevel, &m_spkLevel);
    m_clientMode = m_settingsDialog->getApplicationMode();
    // The sliders set the built-in softphone's levels: in the other modes
    // they would do nothing, so they are not in the window at all, from
    // the start rather than from the first login.
    if (m_clientMode != Softphone) {
        volumesFrame->hide();
        topFrame->layout()->removeWidget(volumesFrame);
    }

    m_forwardDialog = new DlgZphone;
    m_forwardDialog->numberEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9#*]*$")), m_forwardDialog));

    createIcons();
    createActions();
    createTrayIcon();
    createShortcuts();

    if (!m_settingsDialog->isKeypadVisible()) {
        m_keypadVisible = true;
        onShowKeypadTriggered();
    }
    if (!m_settingsDialog->isFuncButtonsVisible()) {
        m_funcButtonsVisible = true;
        onShowFuncButtonsTriggered();
    }

    // Call lines open between the top row and the directory tabs: the tabs
    // give them room, the keypad and volume sliders keep their height.
    topFrame->setSizePolicy(topFrame->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // The panel sizes itself to the screen (a fixed 1280 x 900 did not fit a
    // laptop's screen).
    m_supervisorPanel->updateLogoFile(QStringLiteral(":/images/zelvano-pbx-CCenter.png"));

    // The size the user left the window at; the slim layout keeps it for
    // the way back to the extended one.
    const QSize storedSize = m_settingsDialog->getWindowSize();
    if (storedSize.width() > 0 && storedSize.height() > 0)
        resize(storedSize);
    if (m_settingsDialog->isSlimMode())
        onSlimModeSelected();
    else
        onExtendedModeSelected();
    setAcceptDrops(m_settingsDialog->isDropAreaEnabled());

    m_rowHeight = 35;
    m_cdrRowHeight = 35;
    placeWindow();

    showConnectionLamp(false);
    showQueueLamp(QueueLamp::Unknown);
    lblLedQueueStatus->setVisible(true);

    m_trayIcon->setIcon(m_iconApp);
    setWindowIcon(m_trayIcon->icon());
    showOrHideLater(100);
    m_trayIcon->setToolTip(tr("In connessione ..."));
    m_contactEditDialog = new DlgContactEdit(this);

    pbMos->hide();

    m_dialledNumbersModel = new QStandardItemModel(0, 1);
    auto *completer = new QCompleter(m_dialledNumbersModel, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->popup()->setMaximumWidth(edtCallerNumber->width());
    edtCallerNumber->setCompleter(completer);

    btnSendSMS->hide();
    resetServiceTooltips();
    for (QPushButton *key : {bt0, bt1, bt2, bt3, bt4, bt5, bt6, bt7, bt8, bt9, btAst, btPound})
        key->setToolTip(QString());
    setupAccessibility();
    // Tab stops at every key, and a flat key draws no focus frame of its
    // own: without this mark a keyboard user cannot see which key has it.
    // On the keypad itself, so it holds in either style of the window.
    gbKeyPad->setStyleSheet(
        QStringLiteral("QPushButton:focus { border: 2px solid palette(highlight); border-radius: 4px; }"));

    connectFormAndTimers();

    for (QTreeView *view : {tvFavourites, tvExtensions}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setRootIsDecorated(false);
        view->setAllColumnsShowFocus(true);
    }
    // A row clicked with the mouse takes the keys that follow (Right opens
    // its numbers, Enter calls it), as a row reached from the keyboard
    // does; otherwise they went on to the field that had the focus.
    for (QTreeView *view : {tvFavourites, tvExtensions, tvContacts})
        view->setFocusPolicy(Qt::StrongFocus);
    txtExtSearch->clear();
    tvContacts->setContextMenuPolicy(Qt::CustomContextMenu);
    txtContactsSearch->clear();
    tvContacts->setRootIsDecorated(false);
    tvContacts->setUniformRowHeights(true);
    tvContacts->setAllColumnsShowFocus(true);
    tvCdr->setContextMenuPolicy(Qt::CustomContextMenu);
    // This month up to today, moving on with the day at midnight.
    m_cdrDateRange = new CallLogDateRange(cdrDateFrom, cdrDateTo, this);
    tvCdr->setRootIsDecorated(false);
    tvCdr->setAllColumnsShowFocus(true);
    connectViews();

    tabContactsWidget->removeTab(tabContactsWidget->indexOf(queueTabWidget));
    connectSendersAndActions();

    stackedContacts->setCurrentWidget(pageContacts);
    QApplication::setQuitOnLastWindowClosed(false);
    if (m_settingsDialog->isStartMinimized())
        QTimer::singleShot(1000, this, &QWidget::close);
    m_trayIcon->show();
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Gui setup completed - Connections ready."
                                                         << RVNL::EndLine;

    tabContactsWidget->setTabIcon(3, m_iconCallLog);
    tabContactsWidget->widget(3)->installEventFilter(this);
    // The form's minimum width is less than what its content needs: a
    // window left narrower would cut off its right edge. The layouts drop
    // what they remember of the widgets hidden during the set-up first; a
    // centred window is centred again at its new width.
    const QList<QLayout *> layouts = findChildren<QLayout *>();
    for (QLayout *each : layouts)
        each->invalidate();
    centralwidget->layout()->activate();
    fitContentRoom();
    const QSize fitted = size().expandedTo(minimumSizeHint());
    if (fitted != size()) {
        resize(fitted);
        placeWindow();
    }
    m_userSize = size();
    fitFrameOnceFramed();
}

void ZPGui::installLineArea()
{
    // The form's column of lines goes into a scroll area at its place.
    const int at = verticalLayout_2->indexOf(vLineLayout);
    verticalLayout_2->removeItem(vLineLayout);
    vLineLayout->setParent(nullptr);
    m_lineArea = new CustomLineArea(vLineLayout, centralwidget);
    verticalLayout_2->insertWidget(at, m_lineArea);
    m_lineArea->hide();
}

void ZPGui::installContentArea()
{
    m_contentArea = new WindowScrollArea;
    m_contentArea->setWidget(takeCentralWidget());
    centralwidget->setAutoFillBackground(false);
    setCentralWidget(m_contentArea);
}

void ZPGui::fitFrameOnceFramed()
{
    // The frame the window manager puts around the window is known only
    // once it has framed the window: then the window, placed by a guess of
    // its title bar, is fitted into the screen with its whole frame (its
    // status bar was below the screen's edge).
    WindowFrameFit::whenFramed(this, [this] { fitFrameIntoScreen(); });
}

void ZPGui::placeWindow()
{
    fitContentRoom();
    layout()->activate();
    // The stored place is the client area's corner: the frame around it is
    // the window manager's and is not known before the window is mapped.
    // Its guess includes the pixel a fractional scale's rounding adds on
    // each side: at 150 % a window fitted to the title bar alone was shown
    // a pixel wider than the screen until it was framed.
    QList<QRect> areas;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        areas.append(screen->availableGeometry());
    setGeometry(WindowPlacement::place(QRect(m_settingsDialog->getWindowPos(), size()),
                                       minimumSize().expandedTo(minimumSizeHint()), WindowFrameFit::frameMargins(this),
                                       areas, QGuiApplication::primaryScreen()->availableGeometry()));
}

void ZPGui::showOrHideLater(int delayMs)
{
    QTimer::singleShot(delayMs, this, [this] { showOrHide(isMinimized()); });
}

void ZPGui::showOrHide(bool minimised)
{
    // Without a tray a hidden window could not be reached again: a
    // minimised one stays in the task bar.
    if (!minimised)
        show();
    else if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
}
