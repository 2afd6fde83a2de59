#pragma once

#include <QPixmap>
#include <QSize>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTreeView;

// Painting the directory delegates share: the hover background, a picture
// in place of an item's text, and the number rows under an extension or
// contact (a picture by number type and the number beside it, across the
// whole row).
class DelegatePainting
{
public:
    struct NumberPictures
    {
        QPixmap fixed;
        QPixmap mobile;
        QPixmap email;
    };

    // A resource picture scaled once to the view's icon size.
    static QPixmap load(const char *resource, const QSize &iconSize);
    // The icon size a delegate draws with: the view's, or the style's small
    // icon size when the view has none.
    static QSize iconSizeOf(const QTreeView *view);

    // Selection, hover (and focus) background from the caller's own option.
    static void fillBackground(QPainter *painter, const QStyleOptionViewItem &passed,
                               const QStyleOptionViewItem &prepared);
    // The item drawn without text, the picture at its left edge (or in its
    // middle).
    static void paintPicture(QPainter *painter, QStyleOptionViewItem &prepared, const QPixmap &picture,
                             const QSize &iconSize, int rowHeight, bool antialias,
                             bool centred = false);
    static void paintNumberRow(QPainter *painter, QStyleOptionViewItem &prepared, const QModelIndex &index,
                               QTreeView *view, const NumberPictures &pictures, const QSize &iconSize,
                               int rowHeight);
};
