/*
 * Paints the rows of an extension tree from pictures loaded once in the constructor. paint first
 * fills the background, then chooses by row and column: number rows go to the shared painting
 * helpers, the presence and favourite columns get a picture, and the other columns fall to the
 * base class. The row height is kept here and serves both painting and size hints.
 */
#include "directory/extenitemdelegate.h"

#include "directory/directoryroles.h"

#include <QTreeView>

extenItemDelegate::extenItemDelegate(QTreeView *view, int rowHeight)
    : m_view(view)
    , m_iconSize(DelegatePainting::iconSizeOf(view))
    , m_rowHeight(rowHeight)
{
    m_numberPictures.mobile = DelegatePainting::load(":/images/mobileLine.png", m_iconSize);
    m_numberPictures.email = DelegatePainting::load(":/images/mailEmpty.png", m_iconSize);
    m_numberPictures.fixed = DelegatePainting::load(":/images/fixedLine.png", m_iconSize);
    m_ctiReady = DelegatePainting::load(":/images/zctiReady.png", m_iconSize);
    m_ctiBusy = DelegatePainting::load(":/images/zctiBusy.png", m_iconSize);
    m_ctiDisconnected = DelegatePainting::load(":/images/zctiDisconnected.png", m_iconSize);
    m_favouriteUnselected = DelegatePainting::load(":/images/favouriteUnselected.png", m_iconSize);
    m_favouriteSelected = DelegatePainting::load(":/images/favouriteSelected.png", m_iconSize);
}

void extenItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The prepared copy has lost its selection and focus flags in initStyleOption; the background
    // also needs the untouched option, which still has them.
    QStyleOptionViewItem prepared(option);
    initStyleOption(&prepared, index);
    DelegatePainting::fillBackground(painter, option, prepared);

    // Number rows are tested before the columns: a child in column 0 would otherwise be painted as
    // a presence picture.
    if (index.parent().isValid()) {
        DelegatePainting::paintNumberRow(painter, prepared, index, m_view, m_numberPictures, m_iconSize,
                                         m_rowHeight);
        return;
    }
    if (index.column() == 0) {
        const QString cti = index.data(DirectoryRoles::CtiLoggedText).toString();
        // Whatever is neither "true" nor "busy" shows as disconnected, including the empty text of
        // an extension without a presence report.
        const QPixmap &picture = cti == QLatin1String("true")   ? m_ctiReady
                                 : cti == QLatin1String("busy") ? m_ctiBusy
                                                                : m_ctiDisconnected;
        DelegatePainting::paintPicture(painter, prepared, picture, m_iconSize, m_rowHeight, true);
        return;
    }
    if (index.column() == 7) {
        const bool favourite = index.data(DirectoryRoles::Favourite).toString() == QLatin1String("F");
        // Under the column's centred title.
        DelegatePainting::paintPicture(painter, prepared, favourite ? m_favouriteSelected : m_favouriteUnselected,
                                       m_iconSize, m_rowHeight, true, true);
        return;
    }
    // The base class gets the original option, as it makes its own copy and calls initStyleOption
    // on it.
    QStyledItemDelegate::paint(painter, option, index);
}

QSize extenItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height is the same for extension and number rows.
    return QSize(16, m_rowHeight);
}

void extenItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The selection is the background fillBackground paints: the style's
    // selected text colour would be white on it.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
}
