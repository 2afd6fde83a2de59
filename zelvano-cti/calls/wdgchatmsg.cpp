/*
 * Keeps the bubble's whole text in m_text and puts at most ShownChars of it in the label. A change
 * of text runs showText() before fitToWidth(), as the height depends on what the label holds. The
 * saved form takes m_text, the spoken one the label's text.
 */
#include "calls/wdgchatmsg.h"

#include <QLocale>
#include <QTime>

wdgChatMsg::wdgChatMsg(const QString &sender, const QString &message, int direction, QWidget *parent,
                       Qt::WindowFlags flags)
    : QWidget(parent, flags),
      m_direction(direction)
{
    setupUi(this);
    // Drawn inside a list item, the bubble paints its style-sheet colour
    // only when asked to.
    setAttribute(Qt::WA_StyledBackground);
    lblSender->setText(sender);
    m_text = message;
    showText();
    // In ASCII digits whatever the system's locale, as the saved and mailed
    // conversation keeps it.
    lblTime->setText(QLocale::c().toString(QTime::currentTime(), QStringLiteral("HH:mm")));
    lblMsg->setWordWrap(true);
    lblMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fitToWidth(width());
}

void wdgChatMsg::appendText(const QString &message)
{
    m_text += QLatin1Char('\n') + message;
    showText();
    lblMsg->setWordWrap(true);
    fitToWidth(width());
}

void wdgChatMsg::showText()
{
    // 4000 characters show whole; 4001 show as the first 4000 and the ellipsis.
    lblMsg->setText(m_text.size() > ShownChars ? m_text.left(ShownChars) + QChar(0x2026) : m_text);
}

QString wdgChatMsg::toHistoryText() const
{
    return lblSender->text() + QStringLiteral("\t\t\t\t") + lblTime->text() + QLatin1Char('\n') + m_text
        + QLatin1Char('\n');
}

QString wdgChatMsg::spokenText() const
{
    QString spoken = lblTime->text() + QStringLiteral(", ") + lblMsg->text();
    // With an empty sender the line starts at the time, not at a stray comma.
    if (!lblSender->text().isEmpty())
        spoken.prepend(lblSender->text() + QStringLiteral(", "));
    return spoken.simplified();
}

void wdgChatMsg::fitToWidth(int width)
{
    const int height = heightForWidth(width);
    // heightForWidth() gives -1 when the layout's height does not depend on its width; the size
    // hint then stands in.
    resize(width, qMax(minimumHeight(), height > 0 ? height : sizeHint().height()));
}
