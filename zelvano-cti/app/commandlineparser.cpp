/*
 * Matches command-line arguments against the options registered through addOption(), which
 * therefore has to run before parse(). A parse records which options were seen and with what
 * value, and the lookups read that record until the next parse resets it. Parsing stops at the
 * first error, so options accepted before it stay marked as parsed.
 */
#include "app/commandlineparser.h"

const CommandLineParser &CommandLineParser::instance()
{
    static const CommandLineParser parser;
    return parser;
}

void CommandLineParser::addOption(const QString &shortName, const QString &longName, bool takesValue,
                                  bool optional)
{
    CommandLineOption option;
    option.shortName = shortName;
    option.longName = longName;
    option.takesValue = takesValue;
    option.optional = optional;
    m_allOptions.append(option);
    if (!optional)
        m_mandatoryOptions.append(m_allOptions.size() - 1);
}

bool CommandLineParser::parse(int argc, char **argv)
{
    // Clears the previous run; otherwise a second parse would reject its first repeated option as
    // already parsed.
    m_parsedOptions.clear();
    m_errorText.clear();
    for (CommandLineOption &option : m_allOptions) {
        option.parsed = false;
        option.value = QVariant();
    }

    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromUtf8(argv[i]);
        QString name;
        // The long prefix has to be tested first, because "--key" also starts with "-" and would
        // otherwise yield the name "-key".
        if (argument.startsWith(m_longPrefix)) {
            name = argument.mid(m_longPrefix.size());
        } else if (argument.startsWith(m_shortPrefix)) {
            name = argument.mid(m_shortPrefix.size());
        } else {
            m_errorText = QStringLiteral("Unknown Token on cmdline: ") + argument;
            return false;
        }

        const int index = indexOf(name);
        if (index < 0) {
            m_errorText = QStringLiteral("Unknown Parameter: ") + name;
            return false;
        }
        CommandLineOption &option = m_allOptions[index];
        // Both names lead to the same index, so giving an option once by its short and once by its
        // long name counts as a duplicate.
        if (option.parsed) {
            m_errorText = QStringLiteral("Parameter already parsed: ") + name;
            return false;
        }
        if (option.takesValue) {
            // Advancing i consumes the value, so the next round does not read it as an option. As
            // the last argument, the option gets an empty string and still counts as parsed.
            option.value = i + 1 < argc ? QString::fromUtf8(argv[++i]) : QString(QLatin1String(""));
        }
        option.parsed = true;
        m_parsedOptions.append(index);
    }

    // Checked only after the loop, since options may come in any order; the first one missing, in
    // order of registration, is reported.
    for (int index : qAsConst(m_mandatoryOptions)) {
        if (!m_allOptions.at(index).parsed) {
            m_errorText = QStringLiteral("Missing mandatory parameter: ") + describeOption(m_allOptions.at(index));
            return false;
        }
    }
    return true;
}

QString CommandLineParser::errorText() const
{
    return m_errorText;
}

QVariant CommandLineParser::value(const QString &name) const
{
    const CommandLineOption *option = findParsedOption(name);
    // An option that takes no value also gives an invalid result here; findParsedOption() tells it
    // from an absent one.
    return option ? option->value : QVariant();
}

const CommandLineOption *CommandLineParser::findOption(const QString &name) const
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : &m_allOptions.at(index);
}

const CommandLineOption *CommandLineParser::findParsedOption(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (int index : m_parsedOptions) {
        const CommandLineOption &option = m_allOptions.at(index);
        if (option.shortName == name || option.longName == name)
            return &option;
    }
    return nullptr;
}

QString CommandLineParser::describeOption(const CommandLineOption &option)
{
    return QLatin1Char('(') + option.shortName + QLatin1Char('|') + option.longName + QLatin1Char(')');
}

int CommandLineParser::indexOf(const QString &name) const
{
    // A bare "-" or "--" arrives as an empty name, which would otherwise match an option
    // registered without a short or long name.
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < m_allOptions.size(); ++i) {
        if (m_allOptions.at(i).shortName == name || m_allOptions.at(i).longName == name)
            return i;
    }
    return -1;
}
