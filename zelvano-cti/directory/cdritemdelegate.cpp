#include "directory/cdritemdelegate.h"

#include "directory/delegatepainting.h"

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

int cdrItemDelegate::cellWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return index.isValid() ? QStyledItemDelegate::sizeHint(option, index).width() : 0;
}

QString cdrItemDelegate::readableCellText(const QString &cellText)
{
    return readableCellText(cellText, tr("durata: %1 secondi"), tr("durata: 1 secondo"));
}

QString cdrItemDelegate::readableCellText(const QString &cellText, const QString &durationText,
                                          const QString &oneSecondText)
{
    // A call's date cell ends with "durata: N secs", as the CTI library
    // hands it over; the user reads the duration in the window's language.
    // Read without an expression: every row of a long log goes through here.
    const QLatin1String label("\ndurata: ");
    const QLatin1String unit(" secs");
    if (!cellText.endsWith(unit))
        return cellText;
    const int start = cellText.lastIndexOf(label);
    const int valueStart = start + label.size();
    const int valueEnd = cellText.size() - unit.size();
    if (start < 0 || valueStart > valueEnd || cellText.indexOf(QLatin1Char('\n'), valueStart) >= 0)
        return cellText;
    // One second is singular in each of the window's languages; zero and
    // every other count are plural.
    const QString value = cellText.mid(valueStart, valueEnd - valueStart);
    return cellText.left(start) + QLatin1Char('\n')
           + (value == QLatin1String("1") ? oneSecondText : QString(durationText).arg(value));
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
