#pragma once

#include <QStyledItemDelegate>

// Rows of the call log: at least the set height and tall enough for their
// texts, a hover background, no focus frame.
class cdrItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit cdrItemDelegate(int rowHeight);

    void setRowHeight(int rowHeight) { m_rowHeight = rowHeight; }
    int rowHeight() const { return m_rowHeight; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_rowHeight;
};
