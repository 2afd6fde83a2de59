/*
 * Paints the contacts tree: rows under a contact go to paintNumberRow, a contact's column 0 gets
 * the picture of its kind, and its other columns are left to Qt. Each valid cell first gets its
 * background, worked out from an option that initStyleOption has stripped of focus and selection.
 * The pictures are loaded once in the constructor and shared by all rows.
 */
#include "directory/contactitemdelegate.h"

#include "directory/directoryroles.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>

#include "zctirecords.h"

contactItemDelegate::contactItemDelegate(QTreeView *view, int rowHeight)
    : m_view(view)
    , m_rowHeight(rowHeight)
    , m_iconSize(DelegatePainting::iconSizeOf(view))
{
    m_numberPictures.mobile = DelegatePainting::load(":/images/mobileLine.png", m_iconSize);
    m_numberPictures.email = DelegatePainting::load(":/images/mailEmpty.png", m_iconSize);
    m_numberPictures.fixed = DelegatePainting::load(":/images/fixedLine.png", m_iconSize);
    m_contact = DelegatePainting::load(":/images/contact.png", m_iconSize);
    m_sharedContact = DelegatePainting::load(":/images/sharedContact.png", m_iconSize);
    m_outlook = DelegatePainting::load(":/images/outlook.png", m_iconSize);
}

void contactItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem prepared(option);
    initStyleOption(&prepared, index);
    DelegatePainting::fillBackground(painter, option, prepared);

    // Tested before the column, so that each cell of a number row is painted this way, column 0
    // included.
    if (index.parent().isValid()) {
        DelegatePainting::paintNumberRow(painter, prepared, index, m_view, m_numberPictures, m_iconSize,
                                         m_rowHeight);
        return;
    }
    if (index.column() != 0) {
        // Takes the untouched option: the base class calls initStyleOption itself, which clears
        // the two states again.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QPixmap picture;
    switch (index.data(DirectoryRoles::Kind).toInt()) {
    case ContactTypeOutlook:
        picture = m_outlook;
        break;
    case ContactTypeShared:
        picture = m_sharedContact;
        break;
    case ContactTypePersonal:
        picture = m_contact;
        break;
    // A kind that is none of the three leaves the picture null, and paintPicture is called with it
    // all the same.
    default:
        break;
    }
    DelegatePainting::paintPicture(painter, prepared, picture, m_iconSize, m_rowHeight, false);
}

QSize contactItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(16, m_rowHeight);
}

bool contactItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // The columns share the view's width, and a long company (which holds
    // its unit too) may not fit whatever they do.
    if (event->type() == QEvent::ToolTip && index.isValid() && !index.parent().isValid() && index.column() > 0) {
        const QString text = index.data().toString();
        // The base class is named on purpose, since this class's own sizeHint answers 16 for any
        // text. A text that needs 180 pixels in a column of 120 gets the tooltip; one that needs
        // 100 goes on to Qt's usual handling.
        if (!text.isEmpty() && QStyledItemDelegate::sizeHint(option, index).width() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void contactItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The selection is the background fillBackground paints: the style's
    // selected text colour would be white on it.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
}
