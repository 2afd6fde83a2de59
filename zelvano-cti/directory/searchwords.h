#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringMatcher>
#include <QVector>

class QModelIndex;
class QSortFilterProxyModel;

// The words of a search box, compiled once per search and reused for
// every row: the pattern is split at single blanks, every non-empty part
// is a case-insensitive regular expression that must match somewhere in
// a row's search text. A part that is no valid expression is plain text.
class SearchWords
{
public:
    // Recompiles only when the pattern differs from the last one.
    void setPattern(const QString &pattern, bool literal);

    // Whether every word is in a row's search text (the given role), using
    // the row's folded copy of it when the row has one.
    bool matchAllIn(const QModelIndex &index, int role) const;
    bool isEmptyPattern() const { return m_pattern.isEmpty(); }
    // Whether every word is in a row's search text, given as kept by the
    // caller: the text and its case-folded copy (the text itself may be
    // left empty when no word needs an expression).
    bool matchWords(const QString &text, const QString &folded) const;
    bool needsText() const { return m_anyExpression; }

    // The pattern a proxy filters with, whichever way it was set (a filter
    // set as a QRegularExpression is read fastest).
    static QString patternOf(const QSortFilterProxyModel *proxy, bool *literal);
    // Whether the proxy's own filter expression matches somewhere in text.
    static bool proxyExpressionMatches(const QSortFilterProxyModel *proxy, const QString &text);

private:
    struct Word
    {
        // Parts without special characters are plain substrings, looked
        // for case-folded in the case-folded text: much faster than an
        // expression or a case-insensitive search. The matcher's skip table
        // is built once per search, not once per row; a single character is
        // looked for directly, which is faster than any table.
        QString folded;
        QStringMatcher matcher;
        QRegularExpression expression;
        bool isLiteral = false;
    };

    QString m_pattern;
    bool m_literal = false;
    bool m_compiled = false;
    bool matchAll(const QString &text) const;

    bool m_anyLiteral = false;
    bool m_anyExpression = false;
    QVector<Word> m_words;
};
