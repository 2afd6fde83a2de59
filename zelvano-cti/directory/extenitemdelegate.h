#pragma once

#include "directory/delegatepainting.h"

#include <QStyledItemDelegate>

class QTreeView;

// Rows of the extensions and favourites views: the CTI presence picture in
// column 0, the favourite star in column 7 and, under an extension, one
// row per number or address with its picture, across the whole row.
class extenItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    extenItemDelegate(QTreeView *view, int rowHeight);

    void setRowHeight(int rowHeight) { m_rowHeight = rowHeight; }
    int rowHeight() const { return m_rowHeight; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    DelegatePainting::NumberPictures m_numberPictures;
    QPixmap m_ctiReady;
    QPixmap m_ctiBusy;
    QPixmap m_ctiDisconnected;
    QPixmap m_favouriteUnselected;
    QPixmap m_favouriteSelected;
    QTreeView *m_view;
    QSize m_iconSize;
    int m_rowHeight;
};
