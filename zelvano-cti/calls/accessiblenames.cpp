#include "calls/accessiblenames.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {

// The name and the description last given here: a text a widget carries
// that differs from them was given by the code, and stays.
const char kGivenName[] = "_zAccessibleNameGiven";
const char kGivenDescription[] = "_zAccessibleDescriptionGiven";

bool isGiven(const QWidget *w, const char *key, const QString &current)
{
    return current.isEmpty() || current == w->property(key).toString();
}

void giveName(QWidget *w, const QString &name)
{
    if (!isGiven(w, kGivenName, w->accessibleName()) || w->accessibleName() == name)
        return;
    w->setProperty(kGivenName, name);
    w->setAccessibleName(name);
}

void giveDescription(QWidget *w, const QString &description)
{
    if (!isGiven(w, kGivenDescription, w->accessibleDescription()) || w->accessibleDescription() == description)
        return;
    w->setProperty(kGivenDescription, description);
    w->setAccessibleDescription(description);
}

// The description the code gave the widget, not one given here.
QString ownDescription(const QWidget *w)
{
    const QString description = w->accessibleDescription();
    return description == w->property(kGivenDescription).toString() ? QString() : description;
}

bool isIconButton(const QWidget *w)
{
    const auto *button = qobject_cast<const QAbstractButton *>(w);
    return button && button->text().isEmpty();
}

bool hasBuddyLabel(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return false;
    const QList<QLabel *> labels = parent->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QLabel *label : labels) {
        if (label->buddy() == w)
            return true;
    }
    return false;
}

void nameOne(QWidget *w)
{
    const QString tip = w->toolTip();
    const QString tipWords = AccessibleNames::plainText(tip);
    // Without a description of its own the toolkit reads out the tooltip
    // as it is written, markup included.
    if (Qt::mightBeRichText(tip) || !w->property(kGivenDescription).toString().isEmpty())
        giveDescription(w, tipWords);
    if (isIconButton(w)) {
        giveName(w, tipWords.isEmpty() ? AccessibleNames::plainText(ownDescription(w)) : tipWords);
    } else if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractButton *>(w) && !hasBuddyLabel(w)) {
        // A field without a label says what it is for in its description,
        // or else in the grey text it shows while empty.
        QString words = AccessibleNames::plainText(ownDescription(w));
        if (const auto *field = qobject_cast<const QLineEdit *>(w); field && words.isEmpty())
            words = field->placeholderText();
        giveName(w, words);
    }
}

// Names a widget again whenever its tooltip changes.
class TooltipFollower : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTipChange && watched->isWidgetType())
            nameOne(static_cast<QWidget *>(watched));
        return false;
    }
};

// Words put before a control's own accessible name, each kind by its own
// giver (the line the keyboard entered, news of a call told where the
// keyboard is), and taken away again: the control's own name comes back as
// it was. A name the code gives the control meanwhile becomes its own name.
class NamePrefixes : public QObject
{
public:
    // In the order they are said: the news, then the line the control is
    // part of, then the control's own name.
    enum Kind { News, Line, KindCount };

    static NamePrefixes *find(QWidget *control)
    {
        return dynamic_cast<NamePrefixes *>(
            control->findChild<QObject *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly));
    }

    static NamePrefixes *of(QWidget *control)
    {
        NamePrefixes *prefixes = find(control);
        return prefixes ? prefixes : new NamePrefixes(control);
    }

    void set(Kind kind, const QString &words)
    {
        if (m_words[kind] == words)
            return;
        m_words[kind] = words;
        apply();
    }

    static void clear(QWidget *control, Kind kind)
    {
        if (NamePrefixes *prefixes = control ? find(control) : nullptr)
            prefixes->set(kind, QString());
    }

private:
    static constexpr const char *kObjectName = "_zNamePrefixes";

    explicit NamePrefixes(QWidget *control)
        : QObject(control),
          m_control(control)
    {
        setObjectName(QLatin1String(kObjectName));
    }

    void apply()
    {
        if (m_prefixed && m_control->accessibleName() != m_shown)
            m_prefixed = false;
        QStringList parts;
        for (const QString &words : m_words) {
            if (!words.isEmpty())
                parts << words;
        }
        if (parts.isEmpty()) {
            if (m_prefixed)
                m_control->setAccessibleName(m_before);
            m_prefixed = false;
            return;
        }
        if (!m_prefixed) {
            // What a reader heard of the control: without a name of its own,
            // the toolkit's (a button's text, a list's tab).
            m_before = m_control->accessibleName();
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_control);
            m_own = accessible ? accessible->text(QAccessible::Name) : m_before;
        }
        if (!m_own.isEmpty())
            parts << m_own;
        m_shown = parts.join(QStringLiteral(", "));
        m_prefixed = true;
        if (m_control->accessibleName() != m_shown)
            m_control->setAccessibleName(m_shown);
    }

    QWidget *m_control;
    QString m_words[KindCount];
    bool m_prefixed = false;
    QString m_before;
    QString m_own;
    QString m_shown;
};

// Puts the line's name before the name of the control that the keyboard
// enters the line on.
class EntryNamer : public QObject
{
public:
    static constexpr const char *kObjectName = "_zEntryNamer";

    EntryNamer(QWidget *line, std::function<QString()> lineName)
        : QObject(line),
          m_line(line),
          m_lineName(std::move(lineName))
    {
        setObjectName(QLatin1String(kObjectName));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (old && old == m_named && now != old)
                giveBack();
            if (now && m_line->isAncestorOf(now) && !(old && m_line->isAncestorOf(old)))
                name(now);
        });
    }

    static EntryNamer *of(const QWidget *line)
    {
        return dynamic_cast<EntryNamer *>(
            line->findChild<QObject *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly));
    }

    QString lineName() const { return m_lineName(); }

    void name(QWidget *control)
    {
        if (control != m_named)
            giveBack();
        m_named = control;
        NamePrefixes::of(control)->set(NamePrefixes::Line, m_lineName());
    }

private:
    void giveBack()
    {
        NamePrefixes::clear(m_named, NamePrefixes::Line);
        m_named = nullptr;
    }

    QWidget *m_line;
    std::function<QString()> m_lineName;
    QPointer<QWidget> m_named;
};

// Tells a call's line at the control the keyboard is on outside it, for as
// long as the keyboard stays there: the line's name as it changes, nothing
// once the line has gone.
class NewsTeller : public QObject
{
public:
    static NewsTeller *instance()
    {
        static QPointer<NewsTeller> teller;
        if (!teller)
            teller = new NewsTeller(qApp);
        return teller;
    }

    void tell(QWidget *control, QWidget *line)
    {
        if (control != m_control)
            drop();
        watch(line);
        m_control = control;
        update();
    }

    void lineChanged(const QWidget *line)
    {
        if (m_line && line == m_line)
            updateSoon();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_line && event->type() == QEvent::Hide)
            updateSoon();
        return false;
    }

private:
    explicit NewsTeller(QObject *parent)
        : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (old && old == m_control && now != old)
                drop();
        });
    }

    void watch(QWidget *line)
    {
        if (line == m_line)
            return;
        if (m_line) {
            m_line->removeEventFilter(this);
            disconnect(m_line, nullptr, this, nullptr);
        }
        m_line = line;
        if (line) {
            line->installEventFilter(this);
            connect(line, &QObject::destroyed, this, [this] { updateSoon(); });
        }
    }

    // After the events at hand: a call's line is often hidden and its next
    // form (held, taken back) told in the same turn, and the reader hears
    // only where the call ends up.
    void updateSoon()
    {
        if (m_updatePending)
            return;
        m_updatePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_updatePending = false;
                update();
            },
            Qt::QueuedConnection);
    }

    void update()
    {
        const EntryNamer *namer = m_line && !m_line->isHidden() ? EntryNamer::of(m_line) : nullptr;
        const QString news = namer ? namer->lineName() : QString();
        if (!m_control || news.isEmpty()) {
            drop();
            return;
        }
        NamePrefixes::of(m_control)->set(NamePrefixes::News, news);
    }

    void drop()
    {
        NamePrefixes::clear(m_control, NamePrefixes::News);
        m_control = nullptr;
        watch(nullptr);
    }

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_line;
    bool m_updatePending = false;
};

// The control the keyboard is on, or comes back to: while a question of the
// program is up (a transfer's number, "Interno occupato"), or just answered
// and gone before the window system has given the keyboard back, the
// control of the window beneath it; while another program has the
// keyboard, the control of line's window that had it last.
QWidget *keyboardControl(const QWidget *line)
{
    QWidget *focus = QApplication::focusWidget();
    const QWidget *question = QApplication::activeModalWidget();
    if (!question || (focus && focus->window() != question))
        question = focus && !focus->window()->isVisible() ? focus->window() : nullptr;
    if (question) {
        const QWidget *beneath = question->parentWidget() ? question->parentWidget()->window() : line->window();
        return beneath->focusWidget();
    }
    return focus ? focus : line->window()->focusWidget();
}

} // namespace

namespace AccessibleNames {

QString plainText(const QString &text)
{
    const QString words = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    return words.simplified();
}

void nameControls(QWidget *root)
{
    auto *follower = new TooltipFollower(root);
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : qAsConst(widgets)) {
        nameOne(w);
        if (isIconButton(w) || !w->toolTip().isEmpty() || (w->focusPolicy() & Qt::TabFocus))
            w->installEventFilter(follower);
    }
}

void nameOnEntry(QWidget *line, std::function<QString()> lineName)
{
    new EntryNamer(line, std::move(lineName));
}

void renameFocused(QWidget *line)
{
    EntryNamer *namer = EntryNamer::of(line);
    QWidget *focused = QApplication::focusWidget();
    if (namer && focused && line->isAncestorOf(focused))
        namer->name(focused);
    NewsTeller::instance()->lineChanged(line);
}

void tellWhereTheKeyboardIs(QWidget *line)
{
    if (!line || !EntryNamer::of(line))
        return;
    // On the line itself, the control with the keyboard says the line's
    // name already.
    QWidget *control = keyboardControl(line);
    if (!control || control == line || line->isAncestorOf(control))
        return;
    NewsTeller::instance()->tell(control, line);
}

} // namespace AccessibleNames
