#include "mainwindow/zpgui.h"

#include "app/debugtraces.h"

#include "mainwindow/customlinearea.h"
#include "mainwindow/customshortcut.h"
#include "mainwindow/linetaborder.h"
#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "devices/phoneapi.h"
#include "directory/cdritemdelegate.h"
#include "directory/contactitemdelegate.h"
#include "directory/extenitemdelegate.h"
#include "devices/zpengine.h"
#include "settings/windowframefit.h"
#include "settings/windowscrollarea.h"
#include "settings/zsettingsdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMovie>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QKeyEvent>
#include <QTranslator>

namespace {

// The keypad key ("0" to "9", "Ast", "Pound") of a digit, "*" or "#" typed,
// with or without Shift or the number pad; none for any other key.
QString keypadKeyTyped(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QString();
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9'))
        return typed;
    if (typed == QLatin1String("*"))
        return QStringLiteral("Ast");
    if (typed == QLatin1String("#"))
        return QStringLiteral("Pound");
    return QString();
}

// Sizes of the visually-impaired style by the primary screen's width.
struct ViSizes
{
    int minWidth;
    const char *f;
    const char *s;
    int rowHeight;
    int cdrRowHeight;
    int numberHeight;
};

const ViSizes ViTable[] = {
    {1600, "30pt", "28pt", 50, 90, 70},
    {1400, "27pt", "24pt", 42, 75, 65},
    {1280, "24pt", "20pt", 40, 65, 60},
    {0, "18pt", "14pt", 40, 53, 55},
};

// Notes a size or place the window gave itself, newest last. The window
// system confirms the window's own changes late and in order: the last few
// are kept, more than can be waiting for their confirmation.
template<typename T>
void rememberOwn(QList<T> &own, const T &value)
{
    const int kept = 16;
    own.removeAll(value);
    own.append(value);
    if (own.size() > kept)
        own.removeFirst();
}

} // namespace

void ZPGui::onLanguageChangeRequested(int index)
{
    // Italian is the language the program is written in; the other two
    // come from its translations.
    QString file;
    QLocale locale(QLocale::Italian, QLocale::Italy);
    if (index == 1) {
        file = QStringLiteral(":/languages/english.qm");
        locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    } else if (index == 2) {
        file = QStringLiteral(":/languages/spanish.qm");
        locale = QLocale(QLocale::Spanish, QLocale::Spain);
    }

    // Dates, numbers and Qt's own texts (standard buttons, calendars)
    // speak the same language as the window; the widgets made from now on
    // take the default locale.
    QLocale::setDefault(locale);
    setLocale(locale);
    m_settingsDialog->setLocale(locale);
    QCoreApplication::removeTranslator(m_qtTranslator);
    if (m_qtTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator);

    if (file.isEmpty()) {
        QCoreApplication::removeTranslator(m_translator);
    } else {
        if (!m_translator->load(file, QString(), QString(), QString()))
            return;
        QCoreApplication::installTranslator(m_translator);
    }
    m_settingsDialog->retranslate();
}

void ZPGui::onExtendedModeSelected()
{
    const QPoint position = pos();
    m_slimMode = false;
    m_actionExtendedMode->setEnabled(false);
    m_actionExtendedMode->setChecked(true);
    m_actionsSlimMode->setEnabled(true);
    m_actionsSlimMode->setChecked(false);

    verticalLayout_2->insertWidget(2, tabContactsWidget);
    tabContactsWidget->show();
    setMaximumHeight(QWIDGETSIZE_MAX);
    // New flags hide a shown window: it is shown again. One not shown yet
    // (the layout set up at the start) waits until it is placed and sized
    // for its screen: shown here, it was mapped at the screen's corner at
    // its stored size, and a window manager could keep it there.
    const bool shown = isVisible();
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    if (shown)
        show();
    move(position);
    // The lists come back as large as they were, not at their smallest.
    if (m_extendedSize.isValid())
        resize(m_extendedSize);
    if (m_settingsDialog)
        m_settingsDialog->setSlimMode(false);
    adjustLayout(true);
}

void ZPGui::onSlimModeSelected()
{
    const QPoint position = pos();
    if (!m_slimMode && !isMaximized())
        m_extendedSize = size();
    m_slimMode = true;
    m_actionExtendedMode->setEnabled(true);
    m_actionExtendedMode->setChecked(false);
    m_actionsSlimMode->setEnabled(false);
    m_actionsSlimMode->setChecked(true);
    if (m_settingsDialog)
        m_settingsDialog->setSlimMode(true);

    tabContactsWidget->hide();
    verticalLayout_2->removeWidget(tabContactsWidget);
    centralwidget->adjustSize();
    adjustSize();
    // As in onExtendedModeSelected: only a shown window is shown again.
    const bool shown = isVisible();
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    if (shown)
        show();
    move(position);
}

void ZPGui::adjustLayout(bool wholeWindow)
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << RVNL::EndLine;
    if (wholeWindow)
        fitWindowToContent();
    else
        scheduleLayoutFit();
}

void ZPGui::scheduleLayoutFit()
{
    // The lines of a burst of calls are measured once, when the burst's
    // events are handled, not once for every line: with every line measured
    // and moved again at each new one, a thousand ringing calls held the
    // window for seconds.
    if (m_layoutFitPending)
        return;
    m_layoutFitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutFitPending = false;
            // New call lines take their room from the directory tabs; once
            // those are at their smallest the window grows, as far as the
            // screen allows, and then the lines scroll.
            fitWindowToContent(vLineLayout);
        },
        Qt::QueuedConnection);
}

QRect ZPGui::screenArea() const
{
    const QScreen *shown = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!shown)
        shown = QGuiApplication::screenAt(geometry().center());
    if (!shown)
        shown = QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry() : QRect();
}

QMargins ZPGui::windowFrameMargins() const
{
    return WindowFrameFit::frameMargins(this);
}

void ZPGui::capLineArea()
{
    if (!m_lineArea)
        return;
    // Only a column that holds lines takes a place in the window. (Shown,
    // it lays the window out at once: with no height yet, so the window
    // does not grow before the column's cap is known.)
    const bool anyLine = !vLineLayout->isEmpty();
    if (m_lineArea->isHidden() == anyLine) {
        if (anyLine)
            m_lineArea->setHeightCap(0);
        m_lineArea->setVisible(anyLine);
    }
    // A column that goes keeps no place in its lines: the next lines start
    // at its top. (Ringing lines that gave up stay in it, hidden, until
    // their calls end, and the hidden column kept the place the user had
    // scrolled to among them: the next calls' first lines were above the
    // part shown.)
    if (!anyLine)
        m_lineArea->verticalScrollBar()->setValue(0);
    const QRect area = screenArea();
    if (!anyLine || !area.isValid())
        return;
    // The column's hints follow its lines: the layouts holding it keep the
    // hints they had until it says they changed. The central widget's
    // layout sets the central widget's minimum only when it lays it out:
    // the window measured before that had the minimum of the last fit, with
    // the lines there were then, and lines that came since (three calls,
    // then nine more) were given all the room they took, past the screen.
    m_lineArea->updateGeometry();
    centralwidget->layout()->invalidate();
    centralwidget->layout()->activate();
    m_contentArea->updateGeometry();
    layout()->invalidate();
    const int window = m_slimMode ? sizeHint().height() : minimumSizeHint().height();
    const int lines = m_slimMode ? m_lineArea->sizeHint().height() : m_lineArea->minimumSizeHint().height();
    // At least one line's height, however small the screen.
    const int oneLine = vLineLayout->count() > 0 && vLineLayout->itemAt(0)->widget()
        ? vLineLayout->itemAt(0)->widget()->sizeHint().height()
        : 0;
    const QMargins frame = windowFrameMargins();
    m_lineArea->setHeightCap(qMax(oneLine, area.height() - frame.top() - frame.bottom() - (window - lines)));
}

void ZPGui::fitContentRoom()
{
    const QRect area = screenArea();
    if (!area.isValid())
        return;
    const QMargins frame = windowFrameMargins();
    const int menu = menuWidget() && !menuWidget()->isHidden() ? menuWidget()->sizeHint().height() : 0;
    m_contentArea->setRoom(QSize(area.width() - frame.left() - frame.right(),
                                 area.height() - frame.top() - frame.bottom() - menu));
}

void ZPGui::fitFrameIntoScreen()
{
    if (isMaximized() || isFullScreen() || isMinimized())
        return;
    const QRect area = screenArea();
    if (!area.isValid())
        return;
    fitContentRoom();
    layout()->activate();
    const QRect client = WindowFrameFit::fitInto(geometry(), minimumSize(), windowFrameMargins(), area);
    if (client != geometry())
        setGeometry(client);
}

void ZPGui::onAlwaysOnTopRequested(bool on)
{
    transparencyMenu->setEnabled(on);
    if (on) {
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
        show();
    } else {
        setWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
        setTransparency(1.0);
        show();
    }
}

void ZPGui::setTransparency(double opacity)
{
    setWindowOpacity(opacity);
}

void ZPGui::onTransparencyChangeRequest()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    setTransparency(action->data().toReal());
}

QString ZPGui::readStyleFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

void ZPGui::onVimpairedViewRequested(bool on)
{
    m_settingsDialog->setVisuallyImpaired(on);
    int numberHeight = 40;
    int searchHeight = 25;
    QString style;
    if (on) {
        const int width = QGuiApplication::primaryScreen()->geometry().width();
        const ViSizes *row = &ViTable[0];
        for (const ViSizes &candidate : ViTable) {
            row = &candidate;
            if (width >= candidate.minWidth)
                break;
        }
        m_rowHeight = row->rowHeight;
        m_cdrRowHeight = row->cdrRowHeight;
        numberHeight = row->numberHeight;
        searchHeight = m_rowHeight;
        style = readStyleFile(QStringLiteral(":/qss/viStyle.qss"));
        style.replace(QLatin1String("%F"), QLatin1String(row->f));
        style.replace(QLatin1String("%S"), QLatin1String(row->s));
    } else {
        style = readStyleFile(QStringLiteral(":/qss/normalStyle.qss"));
        m_rowHeight = 37;
        m_cdrRowHeight = 45;
    }
    edtCallerNumber->setMinimumHeight(numberHeight);
    edtCallerNumber->setMaximumHeight(numberHeight);
    setStyleSheet(style);
    for (QWidget *search : {static_cast<QWidget *>(txtExtSearch), static_cast<QWidget *>(txtContactsSearch),
                            static_cast<QWidget *>(txtCdrSearch)}) {
        search->setMinimumHeight(searchHeight);
        search->setMaximumHeight(searchHeight);
    }
    const int extIcon = on ? 38 : 30;
    tvExtensions->setIconSize(QSize(extIcon, extIcon));
    tvFavourites->setIconSize(QSize(extIcon, extIcon));
    tvContacts->setIconSize(on ? QSize(34, 34) : QSize(28, 28));
    tvCdr->setIconSize(on ? QSize(48, 48) : QSize(42, 42));
    m_blinkMovie->stop();
    m_blinkMovie->setFileName(on ? QStringLiteral(":/images/m_blinking_animation_38.gif")
                                 : QStringLiteral(":/images/m_blinking_animation_30.gif"));
    m_blinkMovie->start();

    // The delegates keep their own row heights: without them the views
    // would keep the old rows under the new fonts.
    if (m_contactDelegate) {
        m_contactDelegate->setRowHeight(m_rowHeight);
        m_contactDelegate->setIconSize(tvContacts->iconSize());
        resetContactTables(tvContacts);
        tvContacts->doItemsLayout();
    }
    if (m_extenDelegate && m_favouritesDelegate) {
        m_extenDelegate->setRowHeight(m_rowHeight);
        m_favouritesDelegate->setRowHeight(m_rowHeight);
    }
    if (m_extensionsModel && m_extenProxy) {
        refreshBlfItems(tvFavourites);
        refreshBlfItems(tvExtensions);
        resetExtensionsTables(tvFavourites);
        resetExtensionsTables(tvExtensions);
        tvFavourites->doItemsLayout();
        tvExtensions->doItemsLayout();
    }
    if (m_cdrDelegate) {
        m_cdrDelegate->setRowHeight(m_cdrRowHeight);
        // The dates and durations in the new type.
        m_muxCdrModel.lock(Q_FUNC_INFO);
        fitCallLogDateColumn(true);
        m_muxCdrModel.unlock(Q_FUNC_INFO);
        tvCdr->doItemsLayout();
        tvCdr->viewport()->update();
    }
    fitWindowToContent();
}

void ZPGui::fitWindowToContent(QLayout *changed)
{
    // The column of lines waited for this fit (see addLineWidget).
    if (!vLineLayout->isEnabled()) {
        vLineLayout->setEnabled(true);
        vLineLayout->activate();
        // A column laid out here asks for no layout of its own afterwards:
        // its new lines join the Tab chain now.
        if (m_lineTabOrder)
            m_lineTabOrder->apply();
    }
    fitContentRoom();
    // The form's own minimum width keeps the window from taking the
    // minimum its content needs: it is given the room here, in slim mode by
    // shrinking to the size hints as always.
    if (m_slimMode) {
        capLineArea();
        centralwidget->adjustSize();
        adjustSize();
        return;
    }
    if (isMaximized() || isFullScreen()) {
        capLineArea();
        return;
    }
    // The rest of the window keeps the sizes it has: measuring every layout
    // again would also lay out and repaint the whole window at every call
    // line that comes or goes. A layout of the central widget's own is
    // measured through the layouts holding it; any other, with all.
    QLayout *holder = changed;
    while (holder && qobject_cast<QLayout *>(holder->parent()))
        holder = static_cast<QLayout *>(holder->parent());
    if (changed == vLineLayout) {
        vLineLayout->invalidate();
        centralwidget->layout()->invalidate();
    } else if (holder && holder == centralwidget->layout()) {
        for (QLayout *layout = changed; layout; layout = qobject_cast<QLayout *>(layout->parent()))
            layout->invalidate();
    } else {
        const QList<QLayout *> layouts = findChildren<QLayout *>();
        for (QLayout *each : layouts)
            each->invalidate();
    }
    capLineArea();
    centralwidget->layout()->activate();
    m_contentArea->updateGeometry();

    // The user's size, or as much more as the content needs (the lines ask
    // for no more than the screen leaves them: they scroll beyond), and back
    // to the user's size when the lines that needed more are gone. The
    // window's own minimum follows its content first: a window is never
    // made smaller than its minimum.
    layout()->invalidate();
    layout()->activate();
    const QSize userSize = m_userSize.isValid() ? m_userSize : size();
    const QSize target = userSize.expandedTo(minimumSizeHint());
    m_fittedSize = target;
    if (target != size()) {
        rememberOwnSize(target);
        resize(target);
    }
    const QRect area = screenArea();
    if (!area.isValid() || !isVisible())
        return;
    // A window grown past the screen's bottom edge moves up as far as it
    // must, as a stored place is fitted into the screen (at its size, and
    // only up: the user's side stays), and back down where the user had it
    // once it is no taller.
    const QMargins frame = windowFrameMargins();
    const int bottom = geometry().top() + target.height() - 1 + frame.bottom();
    if (target.height() > userSize.height() && bottom > area.bottom()) {
        // (The window manager's late answers may still bring the place it
        // leaves, which was no move of the user's either.)
        if (!m_movedForLines) {
            m_clientBeforeLines = geometry().topLeft();
            rememberOwnPlace(pos());
        }
        const int top = WindowFrameFit::fitInto(QRect(geometry().topLeft(), target), target, frame, area).top();
        moveToOwnPlace(pos() + QPoint(0, top - geometry().top()));
        m_movedForLines = true;
    } else if (m_movedForLines && target == userSize) {
        // Back as far as the screen has room for the user's size, which a
        // drag meanwhile may have made taller. (Moved by the user meanwhile,
        // it would have stayed where the user put it: see moveEvent.)
        const QPoint client = geometry().topLeft() - pos();
        const QRect back = WindowFrameFit::fitInto(QRect(m_clientBeforeLines, target), target, frame, area);
        moveToOwnPlace(back.topLeft() - client);
        m_movedForLines = false;
    }
}

void ZPGui::moveToOwnPlace(const QPoint &place)
{
    rememberOwnPlace(place);
    move(place);
}

void ZPGui::rememberOwnPlace(const QPoint &place)
{
    // As with sizes, the window manager confirms the window's own moves
    // late: those places are still the window's own, not the user's.
    rememberOwn(m_ownPlaces, place);
}

void ZPGui::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // A window the user moves while call lines have moved it up stays
    // where the user puts it. (Told by the place alone, a late answer of
    // the window manager to one of the window's own moves was taken for the
    // user's, and the window stayed half way up once the lines had gone.)
    if (!m_movedForLines || !isVisible() || isMaximized() || isFullScreen() || isMinimized() || fillsScreen())
        return;
    if (!m_ownPlaces.contains(pos()))
        m_movedForLines = false;
}

void ZPGui::rememberOwnSize(const QSize &size)
{
    // The window takes a size at once, and the window manager confirms it
    // later, in order: while lines come and go quickly its late answers
    // carry sizes the window has left already, and those are still the
    // window's own, not the user's.
    rememberOwn(m_ownSizes, size);
}

void ZPGui::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_fitAtRestore && !isMaximized() && !isFullScreen() && !isMinimized()) {
        m_fitAtRestore = false;
        scheduleLayoutFit();
    }
    // A size the window did not give itself is the user's (a drag, the
    // window manager): the one it comes back to.
    if (m_ownSizes.contains(size()))
        return;
    // Nor is a side the window grows to because its content's minimum did:
    // no one drags a window up to its minimum from below.
    const QSize before = event->oldSize();
    const bool widthToMinimum = before.width() >= 0 && before.width() < width() && width() == minimumWidth();
    const bool heightToMinimum = before.height() >= 0 && before.height() < height() && height() == minimumHeight();
    // Only the sides the user moved are the user's: the window's height
    // grown for call lines is not, when the user makes the window wider
    // meanwhile (taken whole, it stayed once the lines had gone, and the
    // window then reached past the bottom of the screen).
    QSize user = m_userSize.isValid() ? m_userSize : size();
    const QSize fitted = m_fittedSize.isValid() ? m_fittedSize : user;
    const bool normalState = !isMaximized() && !isFullScreen() && !isMinimized() && !m_slimMode;
    const bool widthByUser = normalState && width() != fitted.width() && !widthToMinimum;
    const bool heightByUser = normalState && height() != fitted.height() && !heightToMinimum;
    if (!widthByUser && !heightByUser) {
        if (widthToMinimum || heightToMinimum)
            rememberOwnSize(size());
        return;
    }
    if (widthByUser)
        user.setWidth(width());
    if (heightByUser)
        user.setHeight(height());
    m_userSizeBeforeResize = m_userSize;
    m_userResize = size();
    m_userSize = user;
}

void ZPGui::onShowKeypadTriggered()
{
    auto *row = static_cast<QBoxLayout *>(topFrame->layout());
    if (m_keypadVisible) {
        gbKeyPad->hide();
        row->removeWidget(gbKeyPad);
    } else {
        gbKeyPad->show();
        row->insertWidget(1, gbKeyPad);
    }
    m_keypadVisible = !m_keypadVisible;
    m_actionsShowKeypad->setChecked(m_keypadVisible);
    if (m_settingsDialog)
        m_settingsDialog->setKeypadVisible(m_keypadVisible);
}

void ZPGui::onShowFuncButtonsTriggered()
{
    buttonsFrame->setVisible(!m_funcButtonsVisible);
    m_funcButtonsVisible = !m_funcButtonsVisible;
    m_actionsShowFunctions->setChecked(m_funcButtonsVisible);
    if (m_settingsDialog)
        m_settingsDialog->setFuncButtonsVisible(m_funcButtonsVisible);
}

void ZPGui::createShortcuts()
{
    const struct
    {
        customShortcut **member;
        const char *key;
    } keys[] = {
        {&m_shortcutF9, "F9"}, {&m_shortcutF10, "F10"}, {&m_shortcutF11, "F11"}, {&m_shortcutF12, "F12"},
        {&m_shortcutF6, "F6"}, {&m_shortcutCtrlF6, "Ctrl+F6"}, {&m_shortcutF7, "F7"}, {&m_shortcutDelete, "Delete"},
        {&m_shortcutEnd, "End"}, {&m_shortcutF8, "F8"}, {&m_shortcutF5, "F5"}, {&m_shortcutCtrlF5, "Ctrl+F5"},
    };
    for (const auto &key : keys) {
        auto *shortcut = new customShortcut(QKeySequence(QLatin1String(key.key)), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        *key.member = shortcut;
        m_shortcutsMap.insert(shortcut->key().toString(QKeySequence::PortableText), shortcut);
    }
    qCDebug(DebugTraces::gui) << m_shortcutsMap;

    for (customShortcut *tab : {m_shortcutF9, m_shortcutF10, m_shortcutF11, m_shortcutF12})
        connect(tab, SIGNAL(activated()), this, SLOT(changeTab()));
    connect(m_shortcutEnd, SIGNAL(activated()), this, SLOT(hangupActiveCall()));
    connect(m_shortcutF8, SIGNAL(activated()), this, SLOT(setFocusOnMainNumEdit()));
    if (m_clientMode != CtiOnly) {
        connect(m_shortcutF6, SIGNAL(activated()), this, SLOT(triggeruTransfer()));
        connect(m_shortcutCtrlF6, SIGNAL(activated()), this, SLOT(triggeruTransfer()));
        connect(m_shortcutF7, SIGNAL(activated()), this, SLOT(triggeraTransfer()));
        connect(m_shortcutDelete, SIGNAL(activated()), this, SLOT(requestCancelTransfer()));
        connect(m_shortcutF5, SIGNAL(activated()), this, SLOT(holdActiveCall()));
        connect(m_shortcutCtrlF5, SIGNAL(activated()), this, SLOT(retrieveHoldCall()));
    }

    // The menus' shortcuts are handed on too: the text fields bind some of
    // the same keys for themselves (on X11 Ctrl+E moves to the end of the
    // line), so Ctrl+E did nothing while a field had the focus, and the slim
    // window, whose only field always has it, never widened from the keys.
    QStringList keyTexts = m_shortcutsMap.keys();
    const QList<QAction *> actions = findChildren<QAction *>();
    for (const QAction *action : actions) {
        const QString text = action->shortcut().toString(QKeySequence::PortableText);
        if (!text.isEmpty() && !keyTexts.contains(text))
            keyTexts << text;
    }
    txtExtSearch->setShortcutsMap(keyTexts);
    txtContactsSearch->setShortcutsMap(keyTexts);
    txtCdrSearch->setShortcutsMap(keyTexts);
    edtCallerNumber->setShortcutsMap(keyTexts);
}

void ZPGui::onNumPadClicked()
{
    QString key = sender() ? sender()->objectName() : QString();
    if (!key.startsWith(QLatin1String("bt")))
        return;
    edtCallerNumber->insertKeypadDigit(key.remove(0, 2));
    const QWidget *focus = focusWidget();
    if (!focus || !gbKeyPad->isAncestorOf(focus))
        edtCallerNumber->setFocus(Qt::OtherFocusReason);
}

void ZPGui::onShortcutRequested(QString key)
{
    if (customShortcut *shortcut = m_shortcutsMap.value(key)) {
        shortcut->activate();
        return;
    }
    const QList<QAction *> actions = findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->isEnabled() && action->shortcut().toString(QKeySequence::PortableText) == key) {
            action->trigger();
            return;
        }
    }
}

void ZPGui::changeTab()
{
    const QObject *from = sender();
    QWidget *page = nullptr;
    QWidget *focus = nullptr;
    if (from == m_shortcutF9) {
        page = favouritesTabWidget;
        focus = tvFavourites;
    } else if (from == m_shortcutF10) {
        page = extTabWidget;
        focus = txtExtSearch;
    } else if (from == m_shortcutF11) {
        page = contactsTabWidget;
        focus = txtContactsSearch;
    } else if (from == m_shortcutF12) {
        page = cdrTabWidget;
        focus = txtCdrSearch;
    } else {
        return;
    }
    tabContactsWidget->setCurrentWidget(page);
    focus->setFocus(Qt::TabFocusReason);
}

void ZPGui::digitClicked(QString digit)
{
    if (m_clientMode == Softphone && m_engine) {
        ZTracedLocker locker(m_muxLineLayout, Q_FUNC_INFO);
        if (m_blindTransferLine != NoLineId || m_attendedHeldLine != NoLineId)
            return;
        for (int i = 0; i < vLineLayout->count(); ++i) {
            auto *line = qobject_cast<wdgActiveLine *>(vLineLayout->itemAt(i)->widget());
            if (line && m_engine->isLineActive(int(line->getLineId()))) {
                m_engine->processDtmfSequence(int(line->getLineId()), digit);
                return;
            }
        }
    } else if (m_clientMode == DeskPhone && m_phoneApi) {
        for (int i = 0; i < vLineLayout->count(); ++i) {
            auto *line = qobject_cast<wdgActiveLine *>(vLineLayout->itemAt(i)->widget());
            if (line && line->objectName() == QLatin1String("wdgActiveLine")) {
                m_phoneApi->sendDtmfCode(digit, line->getLineId());
                return;
            }
        }
        m_phoneApi->sendKey(digit);
    }
}

void ZPGui::openConfigurationPanel()
{
    m_settingsDialog->exec();
}

void ZPGui::closeTransferCallDlg(qulonglong lineId)
{
    // Only the end of the call the question is about: another line that
    // ends meanwhile leaves the user typing.
    if (lineId != m_transferDialogLine)
        return;
    m_transferDialog.reject();
    m_transferDialog.hide();
}

void ZPGui::closeEvent(QCloseEvent *event)
{
    showMinimized();
    event->ignore();
}

void ZPGui::changeEvent(QEvent *event)
{
    qCDebug(DebugTraces::gui) << event->type();
    if (event->type() != QEvent::WindowStateChange) {
        QMainWindow::changeEvent(event);
        return;
    }
    if (isMinimized()) {
        m_actionMinimize->setEnabled(false);
        m_actionRestore->setEnabled(true);
        if (m_trayIcon && m_trayIcon->isVisible()) {
            m_trayIcon->setToolTip(m_title);
            m_trayIcon->showMessage(m_title,
                                    m_title + tr(" continuerà ad essere in esecuzione in background. ") + QLatin1Char('\n')
                                        + tr("Per uscire dal programma, selezionare la voce ") + QStringLiteral("\"")
                                        + tr("Esci") + QStringLiteral("\"")
                                        + tr(" dal menu contestuale della applicazione."),
                                    QSystemTrayIcon::Information, 3000);
        }
        // Without a tray the window stays minimised in the task bar, the
        // only place it can be reached from.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QTimer::singleShot(100, this, &QWidget::hide);
    } else {
        m_actionMinimize->setEnabled(true);
        m_actionRestore->setEnabled(false);
        QTimer::singleShot(100, this, &QWidget::show);
    }
    // Out of the maximised state the window manager gives back the size the
    // window had before, which call lines may have grown and which the lines
    // gone meanwhile no longer need: the window fits itself again.
    // (A fit before the window manager's answer would size the window at
    // the maximised place, where it would stay.)
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
    if ((change->oldState() & large) && !(windowState() & (large | Qt::WindowMinimized))) {
        if (fillsScreen())
            m_fitAtRestore = true;
        else
            scheduleLayoutFit();
    }
    // A window manager may size the window before it says that it has
    // maximised it: that size was no drag of the user's.
    if (!(change->oldState() & large) && (windowState() & large) && m_userResize == size() && fillsScreen())
        m_userSize = m_userSizeBeforeResize;
}

bool ZPGui::fillsScreen() const
{
    const QRect area = screenArea();
    const QMargins frame = windowFrameMargins();
    return area.isValid() && width() + frame.left() + frame.right() >= area.width()
        && height() + frame.top() + frame.bottom() >= area.height();
}

void ZPGui::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ZPGui::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void ZPGui::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_settingsDialog && m_settingsDialog->isDropAreaEnabled())
        event->acceptProposedAction();
}

bool ZPGui::eventFilter(QObject *watched, QEvent *event)
{
    qCDebug(DebugTraces::gui) << event->type();
    if (event->type() == QEvent::Resize && watched == tvCdr->viewport())
        balanceCallLogColumns();
    // (Once the view is shown and laid out: at its show its width is still
    // the one it had hidden.)
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == tvContacts->viewport()
        && m_contactNamesFitPending)
        QMetaObject::invokeMethod(this, &ZPGui::fitContactNames, Qt::QueuedConnection);
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched == cdrTabWidget) {
        m_missedCallBlinkTimer->stop();
        tabContactsWidget->setTabIcon(tabContactsWidget->indexOf(cdrTabWidget), m_iconCallLog);
    }
    if (watched == lblUpdating) {
        if (event->type() == QEvent::Show)
            m_loaderMovie->start();
        else if (event->type() == QEvent::Hide)
            m_loaderMovie->stop();
    }
    // A digit typed while a key of the keypad has the keyboard is that
    // digit's key pressed.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && gbKeyPad->isAncestorOf(static_cast<QWidget *>(watched))) {
        const QString key = keypadKeyTyped(static_cast<QKeyEvent *>(event));
        if (!key.isEmpty()) {
            edtCallerNumber->insertKeypadDigit(key);
            return true;
        }
    }
    return false;
}

void ZPGui::moveFocus()
{
}

void ZPGui::queueTrigger()
{
}

void ZPGui::onEnqueuedCallsCountChanged(int count)
{
    Q_UNUSED(count)
}

void ZPGui::onLockLayoutRequested(bool lock)
{
    Q_UNUSED(lock)
}

void ZPGui::answerQExtCall()
{
}

void ZPGui::answerDExtCall()
{
}

void ZPGui::answerLocalCall()
{
}

void ZPGui::answerRetCall()
{
}
