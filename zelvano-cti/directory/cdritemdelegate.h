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
    // The width the cell needs to show its text whole in the view's style
    // (sizeHint keeps the width small: the view's columns decide it).
    int cellWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // A date cell of the call log as the user reads it: its closing
    // "durata: N secs" in the window's language; any other text unchanged.
    static QString readableCellText(const QString &cellText);
    // The same with the translated "durata: %1 secondi" and "durata: 1
    // secondo" given, for callers that read many cells (and may not be in
    // the GUI thread).
    static QString readableCellText(const QString &cellText, const QString &durationText,
                                    const QString &oneSecondText);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_rowHeight;
};
