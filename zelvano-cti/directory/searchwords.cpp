#include "directory/searchwords.h"

#include "directory/directoryroles.h"

#include <QRegExp>
#include <QModelIndex>
#include <QSortFilterProxyModel>

namespace {
bool hasSpecialCharacters(const QString &word)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    for (const QChar c : word) {
        if (special.contains(c))
            return true;
    }
    return false;
}
} // namespace

void SearchWords::setPattern(const QString &pattern, bool literal)
{
    // Asked for every row: a pattern that shares the last one's text is the
    // same without comparing it.
    if (m_compiled && literal == m_literal && (pattern.isSharedWith(m_pattern) || pattern == m_pattern))
        return;
    m_pattern = pattern;
    m_literal = literal;
    m_compiled = true;
    m_anyLiteral = false;
    m_anyExpression = false;
    m_words.clear();
    const QStringList parts = pattern.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        Word word;
        if (!literal && hasSpecialCharacters(part)) {
            word.expression = QRegularExpression(part, QRegularExpression::CaseInsensitiveOption);
            // A word that is no valid expression ("+39", "(06") is looked
            // for as it is written: a number with its prefix must find the
            // contacts that have it, not reject every row.
            word.isLiteral = !word.expression.isValid();
        } else {
            word.isLiteral = true;
        }
        if (word.isLiteral) {
            word.expression = QRegularExpression();
            word.folded = part.toCaseFolded();
            if (word.folded.size() > 1)
                word.matcher.setPattern(word.folded);
            m_anyLiteral = true;
        } else {
            word.expression.optimize();
            m_anyExpression = true;
        }
        m_words.append(word);
    }
}

bool SearchWords::matchAll(const QString &text) const
{
    return matchWords(text, m_anyLiteral ? text.toCaseFolded() : QString());
}

bool SearchWords::matchAllIn(const QModelIndex &index, int role) const
{
    if (m_words.isEmpty())
        return true;
    const QVariant folded = m_anyLiteral ? index.data(DirectoryRoles::FoldedSearchText) : QVariant();
    if (!folded.isValid())
        return matchAll(index.data(role).toString());
    return matchWords(m_anyExpression ? index.data(role).toString() : QString(), folded.toString());
}

bool SearchWords::matchWords(const QString &text, const QString &folded) const
{
    for (const Word &word : m_words) {
        bool found;
        if (!word.isLiteral)
            found = word.expression.match(text).hasMatch();
        else if (word.folded.size() == 1)
            found = folded.contains(word.folded.at(0));
        else
            found = word.matcher.indexIn(folded) >= 0;
        if (!found)
            return false;
    }
    return true;
}

QString SearchWords::patternOf(const QSortFilterProxyModel *proxy, bool *literal)
{
    // Setting either kind of expression clears the other. The newer kind is
    // looked at first: it is shared, not copied, so it costs nothing per row.
    const QString regular = proxy->filterRegularExpression().pattern();
    if (!regular.isEmpty()) {
        *literal = false;
        return regular;
    }
    const QRegExp rx = proxy->filterRegExp();
    *literal = rx.patternSyntax() == QRegExp::FixedString;
    return rx.pattern();
}

bool SearchWords::proxyExpressionMatches(const QSortFilterProxyModel *proxy, const QString &text)
{
    const QRegExp rx = proxy->filterRegExp();
    if (!rx.pattern().isEmpty())
        return text.contains(rx);
    // An empty expression matches every text. Asked all the same, a proxy
    // that was never given a regular expression hands out a new one each
    // time, compiled again for every row it filters.
    const QRegularExpression expression = proxy->filterRegularExpression();
    return expression.pattern().isEmpty() || expression.match(text).hasMatch();
}
