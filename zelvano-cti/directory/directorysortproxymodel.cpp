#include "directory/directorysortproxymodel.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The end of the run of digits that starts at from.
int digitsEnd(const QString &text, int from)
{
    while (from < text.size() && isDigit(text.at(from)))
        ++from;
    return from;
}

// The letter with its case folded; the common letters without a table
// look-up (a long phonebook is sorted in the window's thread).
ushort folded(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? ushort(u + ('a' - 'A')) : u;
    return c.toCaseFolded().unicode();
}

// The start of a number's significant digits: its leading zeros skipped,
// the last digit kept.
int significantStart(const QString &text, int from, int end)
{
    while (from < end - 1 && text.at(from) == QLatin1Char('0'))
        ++from;
    return from;
}

} // namespace

DirectorySortProxyModel::DirectorySortProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

int DirectorySortProxyModel::compare(const QString &left, const QString &right)
{
    // Letter by letter with the case folded, each run of digits taken as one
    // number. A number stands where its first digit would, so that numbers
    // and letters keep one order whatever the texts ("20" < "300" < "3a").
    int i = 0;
    int j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left.at(i)) && isDigit(right.at(j))) {
            const int leftEnd = digitsEnd(left, i);
            const int rightEnd = digitsEnd(right, j);
            const int a = significantStart(left, i, leftEnd);
            const int b = significantStart(right, j, rightEnd);
            // More significant digits, a larger number; as many, the first
            // digit that differs tells.
            if (leftEnd - a != rightEnd - b)
                return leftEnd - a < rightEnd - b ? -1 : 1;
            if (const int byDigits = left.midRef(a, leftEnd - a).compare(right.midRef(b, rightEnd - b)))
                return byDigits < 0 ? -1 : 1;
            i = leftEnd;
            j = rightEnd;
            continue;
        }
        const ushort a = folded(left.at(i));
        const ushort b = folded(right.at(j));
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
        ++j;
    }
    if ((i < left.size()) != (j < right.size()))
        return i < left.size() ? 1 : -1;
    // Equal so far ("Rossi" and "rossi", "05" and "5"): the case and the
    // zeros tell, so that the order never depends on the order rows came in.
    const int exact = left.compare(right);
    return exact < 0 ? -1 : exact > 0 ? 1 : 0;
}

bool DirectorySortProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    const QVariant left = sourceLeft.data(sortRole());
    const QVariant right = sourceRight.data(sortRole());
    if (left.userType() != QMetaType::QString || right.userType() != QMetaType::QString)
        return QSortFilterProxyModel::lessThan(sourceLeft, sourceRight);
    return compare(left.toString(), right.toString()) < 0;
}
