#pragma once

#include "directory/delegatepainting.h"

#include <QStyledItemDelegate>

class QTreeView;

// Rows of the contacts view: a picture of the contact's kind (personal,
// company, Outlook) in column 0 and, under a contact, one row per number
// or address with its picture, across the whole row.
class contactItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    contactItemDelegate(QTreeView *view, int rowHeight);

    void setRowHeight(int rowHeight) { m_rowHeight = rowHeight; }
    int rowHeight() const { return m_rowHeight; }
    // Pictures stay at the size they were loaded with; this moves only the
    // square they are drawn into.
    void setIconSize(const QSize &size) { m_iconSize = size; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A contact's text cut to its column is whole in its tooltip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QTreeView *m_view;
    DelegatePainting::NumberPictures m_numberPictures;
    QPixmap m_contact;
    QPixmap m_sharedContact;
    QPixmap m_outlook;
    int m_rowHeight;
    QSize m_iconSize;
};
