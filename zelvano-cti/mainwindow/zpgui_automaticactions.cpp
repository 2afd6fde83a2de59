#include "mainwindow/zpgui.h"

#include "mainwindow/automaticactionlauncher.h"
#include "mainwindow/zphonelogger.h"
#include "settings/automaticaction.h"
#include "settings/zsettingsdialog.h"
#include "zctilib.h"

#include <QProcess>
#include <QUrl>

#include <functional>

namespace {

// The caller data an action text may refer to, in the order they are
// matched at each position of the text.
struct Placeholder
{
    QLatin1String name;
    QString value;
};

// Replaces every placeholder in one pass over the text, so that a value
// that itself holds a placeholder's text is inserted as it stands and never
// filled again.
QString fillPlaceholders(const QString &text, const QList<Placeholder> &placeholders,
                         const std::function<QString(const QString &)> &encode)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        bool matched = false;
        for (const Placeholder &p : placeholders) {
            if (text.midRef(i, p.name.size()) == p.name) {
                out += encode(p.value);
                i += p.name.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += text.at(i++);
    }
    return out;
}

} // namespace

void ZPGui::triggerAutomaticActions(int event, QString num, QString name, QString uid, QString company,
                                    QString unit, QString queueName)
{
    const QString number = QString(num).remove(QLatin1String("0*"));
    const QList<Placeholder> placeholders = {
        {QLatin1String("<callernum>"), number},
        {QLatin1String("<callername>"), name.trimmed()},
        {QLatin1String("<callercompany>"), company.trimmed()},
        {QLatin1String("<callerunit>"), unit.trimmed()},
        {QLatin1String("<extenNum>"), m_ctiLib ? m_ctiLib->getExten() : QString()},
        {QLatin1String("<queueName>"), queueName},
        {QLatin1String("<uid>"), uid},
    };

    // What each action opens or starts is made here; the launcher opens and
    // starts it on its own thread, so that the window never waits for it.
    QList<AutomaticActionLauncher::Launch> launches;
    const QList<AutomaticAction> actions = m_settingsDialog->getActionsForEvent(event);
    for (const AutomaticAction &action : actions) {
        AutomaticActionLauncher::Launch launch;
        launch.loggedNumber = maskNumber(number);
        if (action.type() == AutoActionOpenUrl) {
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
                << "Triggering automatic action (openUrl) for caller num " << maskNumber(number) << RVNL::EndLine;
            // Each value is percent-encoded, so it can never add a query
            // parameter, a fragment or another host to the configured URL.
            const QString filled = fillPlaceholders(action.text(), placeholders, [](const QString &value) {
                return QString::fromLatin1(QUrl::toPercentEncoding(value));
            });
            launch.url = QUrl(filled, QUrl::TolerantMode);
        } else if (action.type() == AutoActionRunProgram) {
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
                << "Triggering automatic action (external process) for caller num " << maskNumber(number)
                << RVNL::EndLine;
            // The configured command is split before any caller data goes in:
            // every value ends up inside one argument, no shell ever reads it.
            QStringList arguments = QProcess::splitCommand(action.text());
            if (arguments.isEmpty())
                continue;
            launch.openUrl = false;
            launch.program = arguments.takeFirst();
            for (QString &argument : arguments)
                argument = fillPlaceholders(argument, placeholders, [](const QString &value) { return value; });
            launch.arguments = arguments;
        } else {
            continue;
        }
        launches.append(launch);
    }
    m_actionLauncher->launch(launches);
}

void ZPGui::onAutomaticActionFailed(bool url, const QString &loggedNumber)
{
    ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO)
        << (url ? "ERROR in triggering automatic action (openUrl) for caller num "
                : "ERROR in triggering automatic action (external process) for caller num ")
        << loggedNumber << RVNL::EndLine;
}
