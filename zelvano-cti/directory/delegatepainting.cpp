/*
 * The delegates' shared drawing steps work on two options: the one passed in supplies the state
 * for the background, the prepared one the rectangle and the item to draw. paintPicture lets the
 * style draw the item without its text and puts a picture on top. paintNumberRow builds on it,
 * choosing the picture by number type and writing the text beside it.
 */
#include "directory/delegatepainting.h"

#include "directory/directoryroles.h"
#include "directory/directoryresources.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include "zctirecords.h"

QPixmap DelegatePainting::load(const char *resource, const QSize &iconSize)
{
    // The resources have to be registered before QPixmap looks the picture up.
    initDirectoryResources();
    const QPixmap picture(QString::fromLatin1(resource));
    return picture.scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QSize DelegatePainting::iconSizeOf(const QTreeView *view)
{
    // A missing view yields an invalid size and so takes the same fallback as a view without an
    // icon size.
    const QSize size = view ? view->iconSize() : QSize();
    if (size.isValid())
        return size;
    const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return QSize(side, side);
}

void DelegatePainting::fillBackground(QPainter *painter, const QStyleOptionViewItem &passed,
                                      const QStyleOptionViewItem &prepared)
{
    // Selection is tested first, so a selected row under the mouse keeps its selection colour.
    static const QColor hover(214, 237, 250);
    static const QColor selected(170, 211, 242);
    // The views' style sheet gives their items a border rule, under which
    // the style paints no selection background of its own.
    if (passed.state & QStyle::State_Selected)
        painter->fillRect(prepared.rect, selected);
    else if (passed.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        painter->fillRect(prepared.rect, hover);
}

void DelegatePainting::paintPicture(QPainter *painter, QStyleOptionViewItem &prepared, const QPixmap &picture,
                                    const QSize &iconSize, int rowHeight, bool antialias, bool centred)
{
    // This empties the caller's option; whoever needs the text afterwards must copy it first, as
    // paintNumberRow does.
    prepared.text.clear();
    QStyle *style = prepared.widget ? prepared.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &prepared, painter, prepared.widget);
    if (picture.isNull())
        return;
    // Save and restore keep the antialiasing hint from leaking into later painting.
    painter->save();
    if (antialias)
        painter->setRenderHint(QPainter::Antialiasing);
    // In a cell starting at 100 and 60 wide, a 16-pixel icon starts at 122 when centred, otherwise
    // at 101.
    const int left = centred ? prepared.rect.left() + (prepared.rect.width() - iconSize.width()) / 2
                             : prepared.rect.left() + 1;
    // The height centring uses rowHeight, not the rectangle: 26 and a 16-pixel icon leave 5 pixels
    // above.
    const QRect square(left, prepared.rect.top() + (rowHeight - iconSize.height()) / 2, iconSize.width(),
                       iconSize.height());
    painter->drawPixmap(square, picture);
    painter->restore();
}

void DelegatePainting::paintNumberRow(QPainter *painter, QStyleOptionViewItem &prepared, const QModelIndex &index,
                                      QTreeView *view, const NumberPictures &pictures, const QSize &iconSize,
                                      int rowHeight)
{
    // Setting the span while it is already set would schedule another
    // paint of the view, and so on for ever.
    if (view && !view->isFirstColumnSpanned(index.row(), index.parent()))
        view->setFirstColumnSpanned(index.row(), index.parent(), true);

    QPixmap picture;
    // Any other kind leaves the picture null; paintPicture then draws none, and the text keeps its
    // indent.
    switch (index.data(DirectoryRoles::Kind).toInt()) {
    case NumberTypeFixed:
        picture = pictures.fixed;
        break;
    case NumberTypeMobile:
        picture = pictures.mobile;
        break;
    case NumberTypeEmail:
        picture = pictures.email;
        break;
    default:
        break;
    }
    const QString text = prepared.text;
    paintPicture(painter, prepared, picture, iconSize, rowHeight, true);
    // A 16-pixel icon ends 17 pixels in and the text starts at 26, leaving a 9-pixel gap.
    painter->drawText(prepared.rect.translated(iconSize.width() + 10, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}
