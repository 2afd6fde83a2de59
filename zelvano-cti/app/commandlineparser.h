#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "app/commandlineoption.h"

// The program's command line: options written as "-" or "--" followed by a
// short or a long name (either name after either prefix), options that take
// the next argument as their value whatever it looks like, and mandatory
// options. A parser is a plain value: every start-up cycle adds its options
// to its own copy of the process-wide instance.
class CommandLineParser
{
public:
    // The process-wide parser, made on first use.
    static const CommandLineParser &instance();

    void addOption(const QString &shortName, const QString &longName, bool takesValue, bool optional);

    // Parses argv[1] .. argv[argc - 1] (UTF-8). False at the first error,
    // whose text errorText() then gives.
    bool parse(int argc, char **argv);
    QString errorText() const;

    // The value of the parsed option with this short or long name; invalid
    // when no such option was parsed.
    QVariant value(const QString &name) const;

    // The first option (of all, or of those parsed) whose short or long name
    // equals the non-empty name; null otherwise.
    const CommandLineOption *findOption(const QString &name) const;
    const CommandLineOption *findParsedOption(const QString &name) const;

    // "(" + short name + "|" + long name + ")".
    static QString describeOption(const CommandLineOption &option);

private:
    int indexOf(const QString &name) const;

    QString m_shortPrefix = QStringLiteral("-");
    QString m_longPrefix = QStringLiteral("--");
    QString m_errorText;
    // Options in the order they were added; the other two lists hold
    // indices into it, so a copy of the parser is a parser of its own.
    QList<CommandLineOption> m_allOptions;
    QList<int> m_parsedOptions;
    QList<int> m_mandatoryOptions;
};
