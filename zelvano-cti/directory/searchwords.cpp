#include "directory/searchwords.h"

#include <QRegExp>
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
    if (m_compiled && pattern == m_pattern && literal == m_literal)
        return;
    m_pattern = pattern;
    m_literal = literal;
    m_compiled = true;
    m_anyInvalid = false;
    m_words.clear();
    const QStringList parts = pattern.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        Word word;
        if (literal || !hasSpecialCharacters(part)) {
            word.isLiteral = true;
            word.literal = part;
        } else {
            word.expression = QRegularExpression(part, QRegularExpression::CaseInsensitiveOption);
            if (!word.expression.isValid()) {
                m_anyInvalid = true;
                continue;
            }
            word.expression.optimize();
        }
        m_words.append(word);
    }
}

bool SearchWords::matchAll(const QString &text) const
{
    if (m_anyInvalid)
        return false;
    for (const Word &word : m_words) {
        const bool found = word.isLiteral ? text.contains(word.literal, Qt::CaseInsensitive)
                                          : word.expression.match(text).hasMatch();
        if (!found)
            return false;
    }
    return true;
}

QString SearchWords::patternOf(const QSortFilterProxyModel *proxy, bool *literal)
{
    const QRegExp rx = proxy->filterRegExp();
    if (!rx.pattern().isEmpty()) {
        *literal = rx.patternSyntax() == QRegExp::FixedString;
        return rx.pattern();
    }
    *literal = false;
    return proxy->filterRegularExpression().pattern();
}

bool SearchWords::proxyExpressionMatches(const QSortFilterProxyModel *proxy, const QString &text)
{
    const QRegExp rx = proxy->filterRegExp();
    if (!rx.pattern().isEmpty())
        return text.contains(rx);
    return proxy->filterRegularExpression().match(text).hasMatch();
}
