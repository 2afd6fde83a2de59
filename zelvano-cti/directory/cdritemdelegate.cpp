#include "directory/cdritemdelegate.h"

#include "directory/delegatepainting.h"

#include <QRegularExpression>

cdrItemDelegate::cdrItemDelegate(int rowHeight)
    : m_rowHeight(rowHeight)
{
}

void cdrItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem prepared(option);
    initStyleOption(&prepared, index);
    DelegatePainting::fillBackground(painter, option, prepared);
    QStyledItemDelegate::paint(painter, option, index);
}

QSize cdrItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A cell holds two lines (a name over its number, a time over the
    // duration): the row grows past its set height when they need more.
    const int needed = index.isValid() ? QStyledItemDelegate::sizeHint(option, index).height() : 0;
    return QSize(30, qMax(m_rowHeight, needed));
}

QString cdrItemDelegate::readableCellText(const QString &cellText)
{
    // A call's date cell ends with "durata: N secs", as the CTI library
    // hands it over; the user reads the duration in the window's language.
    if (!cellText.endsWith(QLatin1String(" secs")))
        return cellText;
    static const QRegularExpression duration(QStringLiteral("\ndurata: ([^\n]*) secs$"));
    const QRegularExpressionMatch match = duration.match(cellText);
    if (!match.hasMatch())
        return cellText;
    QString text = cellText;
    text.replace(match.capturedStart(), match.capturedLength(),
                 QLatin1Char('\n') + tr("durata: %1 secondi").arg(match.captured(1)));
    return text;
}

QString cdrItemDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.userType() == QMetaType::QString)
        return QStyledItemDelegate::displayText(readableCellText(value.toString()), locale);
    return QStyledItemDelegate::displayText(value, locale);
}

void cdrItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The selection is the background fillBackground paints: the style's
    // selected text colour would be white on it.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
}
