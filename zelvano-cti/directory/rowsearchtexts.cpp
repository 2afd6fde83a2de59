/*
 * Keeps one slot per top-level row and fills it from the model when at() first asks for it. The
 * change reports insert, remove or unmark slots, so that each stays at its row's index.
 */
#include "directory/rowsearchtexts.h"

#include "directory/directoryroles.h"

#include <QAbstractItemModel>

const RowSearchTexts::Texts &RowSearchTexts::at(const QAbstractItemModel *model, int row)
{
    // A count that no longer matches means changes went unreported (the
    // model's signals blocked): nothing kept can be trusted.
    const int rows = model->rowCount();
    if (m_rows.size() != rows) {
        m_rows.clear();
        m_rows.resize(rows);
    }
    if (row < 0 || row >= rows) {
        static const Texts none;
        return none;
    }
    Row &kept = m_rows[row];
    if (!kept.read) {
        const QModelIndex index = model->index(row, 0);
        kept.texts.text = index.data(DirectoryRoles::SearchText).toString();
        const QVariant folded = index.data(DirectoryRoles::FoldedSearchText);
        kept.texts.folded = folded.isValid() ? folded.toString() : kept.texts.text.toCaseFolded();
        kept.read = true;
    }
    // This points into m_rows: a later change to the kept rows can leave it dangling.
    return kept.texts;
}

void RowSearchTexts::rowsInserted(int first, int last)
{
    // first equal to the size appends; a range that does not fit drops everything, and the next
    // at() starts anew.
    if (first < 0 || first > m_rows.size() || last < first) {
        clear();
        return;
    }
    // Rows 2 to 4 give 4 - 2 + 1 = 3 unread slots at index 2.
    m_rows.insert(first, last - first + 1, Row());
}

void RowSearchTexts::rowsRemoved(int first, int last)
{
    if (first < 0 || last >= m_rows.size() || last < first) {
        clear();
        return;
    }
    m_rows.remove(first, last - first + 1);
}

void RowSearchTexts::rowsChanged(int first, int last)
{
    for (int r = qMax(first, 0); r <= last && r < m_rows.size(); ++r)
        m_rows[r].read = false;
}

void RowSearchTexts::clear()
{
    m_rows.clear();
}
