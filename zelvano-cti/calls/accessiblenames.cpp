#include "calls/accessiblenames.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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

// Puts the line's name before the name of the control that the keyboard
// enters the line on.
class EntryNamer : public QObject
{
public:
    EntryNamer(QWidget *line, std::function<QString()> lineName)
        : QObject(line),
          m_line(line),
          m_lineName(std::move(lineName))
    {
        setObjectName(QStringLiteral("_zEntryNamer"));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (old && old == m_named && now != old)
                giveBack();
            if (now && m_line->isAncestorOf(now) && !(old && m_line->isAncestorOf(old)))
                name(now);
        });
    }

    void name(QWidget *control)
    {
        giveBack();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        const QString own = accessible ? accessible->text(QAccessible::Name) : control->accessibleName();
        m_named = control;
        m_before = control->accessibleName();
        m_entered = m_lineName() + QStringLiteral(", ") + own;
        control->setAccessibleName(m_entered);
    }

    void giveBack()
    {
        // A name the code changed meanwhile stays.
        if (m_named && m_named->accessibleName() == m_entered)
            m_named->setAccessibleName(m_before);
        m_named = nullptr;
    }

private:
    QWidget *m_line;
    std::function<QString()> m_lineName;
    QPointer<QWidget> m_named;
    QString m_before;
    QString m_entered;
};

// Puts news before the name of a control that keeps the keyboard, and
// gives the name back when the keyboard leaves it.
class NewsTeller : public QObject
{
public:
    explicit NewsTeller(QWidget *control)
        : QObject(control),
          m_control(control)
    {
        setObjectName(QStringLiteral("_zNewsTeller"));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (old == m_control && now != old)
                giveBack();
        });
    }

    void tell(const QString &news)
    {
        giveBack();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_control);
        const QString own = accessible ? accessible->text(QAccessible::Name) : m_control->accessibleName();
        m_before = m_control->accessibleName();
        m_told = own.isEmpty() ? news : news + QStringLiteral(", ") + own;
        m_telling = true;
        m_control->setAccessibleName(m_told);
    }

    void giveBack()
    {
        // A name the code changed meanwhile stays.
        if (m_telling && m_control->accessibleName() == m_told)
            m_control->setAccessibleName(m_before);
        m_telling = false;
    }

private:
    QWidget *m_control;
    QString m_before;
    QString m_told;
    bool m_telling = false;
};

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
    auto *namer = dynamic_cast<EntryNamer *>(line->findChild<QObject *>(QStringLiteral("_zEntryNamer"),
                                                                        Qt::FindDirectChildrenOnly));
    QWidget *focused = QApplication::focusWidget();
    if (namer && focused && line->isAncestorOf(focused))
        namer->name(focused);
}

void tellWhileFocused(QWidget *control, const QString &news)
{
    // The window's focus widget, also while one of its questions is up: the
    // keyboard comes back to it.
    if (!control || news.isEmpty() || control->window()->focusWidget() != control)
        return;
    auto *teller = dynamic_cast<NewsTeller *>(control->findChild<QObject *>(QStringLiteral("_zNewsTeller"),
                                                                            Qt::FindDirectChildrenOnly));
    if (!teller)
        teller = new NewsTeller(control);
    teller->tell(news);
}

} // namespace AccessibleNames
