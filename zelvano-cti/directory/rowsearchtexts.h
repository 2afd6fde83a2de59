#pragma once

#include <QString>
#include <QVector>

class QAbstractItemModel;

// The search texts of a model's top-level rows (first column), read from
// the model once and kept by row, so that a search over a large book does
// not fetch and copy every row's texts out of the model again. The owner
// reports the model's changes; rows are read again only where they changed.
class RowSearchTexts
{
public:
    struct Texts
    {
        QString text;
        // Case-folded: the model's own folded copy where it keeps one.
        QString folded;
    };

    // The texts of a top-level row; rows not yet read, or changed, are
    // read from the model now.
    const Texts &at(const QAbstractItemModel *model, int row);

    // Top-level rows first..last were inserted before first, or removed.
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    // Top-level rows first..last changed their data.
    void rowsChanged(int first, int last);
    // Anything else: every row is read again when next asked for.
    void clear();

private:
    struct Row
    {
        Texts texts;
        bool read = false;
    };
    QVector<Row> m_rows;
};
