// Tag readers, the status parsers and the two item models of ZCtiLib.
#include "zctilib.h"

#include "callhistorybuilder.h"
#include "cdatamarks.h"
#include "ravinlogger.h"

#include <QMetaMethod>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTime>

namespace {

// Custom data role under which the verbosity text is kept as sent.
constexpr int kVerbosityTextRole = 1009;

// The PBX logger's messages kept in the model: the newest ones. The PBX
// sends them for as long as the session lasts; kept all, a working day's
// would take hundreds of megabytes.
constexpr int kLoggerModelRows = 1000;

const char *const kVerbosityNames[] = {
    "EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING", "NOTICE", "INFORMATIONAL", "DEBUG",
};

ExtenStatus extenStatusFrom(const QString &xml)
{
    ExtenStatus status;
    status.exten = ZCtiLib::getTagValue(xml, QStringLiteral("<EName>"));
    status.ctiLogged = ZCtiLib::getTagValue(xml, QStringLiteral("<CTILogged>"));
    status.state = ZCtiLib::getTagValue(xml, QStringLiteral("<State>"));
    status.blfContext = ZCtiLib::getTagValue(xml, QStringLiteral("<blfContext>"));
    return status;
}

bool isXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character of a character reference's body ("#60" or "#x3C", without
// "&" and ";"), or 0 when the body is no character reference.
uint referencedChar(QStringView body)
{
    if (body.size() < 2 || body.at(0) != QLatin1Char('#'))
        return 0;
    const bool hex = body.at(1) == QLatin1Char('x');
    const int digitsFrom = hex ? 2 : 1;
    if (body.size() == digitsFrom)
        return 0;
    uint value = 0;
    for (int i = digitsFrom; i < body.size(); ++i) {
        const ushort u = body.at(i).unicode();
        uint digit = 0;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (hex && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (hex && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return 0;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF)
            return 0;
    }
    return isXmlChar(value) ? value : 0;
}

// What the reference whose body this is stands for; empty when it is none.
QString referencedText(QStringView body)
{
    static const struct {
        const char *name;
        char c;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &entity : named) {
        if (body == QLatin1String(entity.name))
            return QString(QLatin1Char(entity.c));
    }
    const uint c = referencedChar(body);
    return c != 0 ? QString::fromUcs4(&c, 1) : QString();
}

// The text of an element that holds no markup: the five named entities and
// character references become the characters they stand for, in one pass
// (so "&amp;lt;" gives "&lt;"); an "&" that starts no reference stays.
QString decodedText(const QString &value)
{
    int amp = value.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return value;
    // The body of a reference is looked for this far at most, so that many
    // "&" before a distant ";" cost no more than their number.
    constexpr int LongestBody = 32;
    QString text;
    text.reserve(value.size());
    int copied = 0;
    while (amp >= 0) {
        const int limit = qMin(value.size(), amp + 2 + LongestBody);
        int semicolon = amp + 1;
        while (semicolon < limit && value.at(semicolon) != QLatin1Char(';') && value.at(semicolon) != QLatin1Char('&'))
            ++semicolon;
        if (semicolon < limit && value.at(semicolon) == QLatin1Char(';')) {
            const QString replacement = referencedText(QStringView(value).mid(amp + 1, semicolon - amp - 1));
            if (!replacement.isEmpty()) {
                text += QStringView(value).mid(copied, amp - copied);
                text += replacement;
                copied = semicolon + 1;
                amp = value.indexOf(QLatin1Char('&'), copied);
                continue;
            }
        }
        amp = value.indexOf(QLatin1Char('&'), amp + 1);
    }
    text += QStringView(value).mid(copied);
    return text;
}

// A value that holds markup is a container that its reader takes apart
// further: it stays as sent, and its elements are decoded when read. CDATA
// sections are no markup but text as it stands (a chat text, say): a value
// of text and sections reads as their texts joined.
QString valueAsRead(const QString &value)
{
    if (!value.contains(QLatin1Char('<')))
        return decodedText(value);
    QString text;
    int at = 0;
    for (;;) {
        const int section = value.indexOf(CdataMarks::startText(), at);
        const int plainEnd = section < 0 ? value.size() : section;
        const QStringRef plain = value.midRef(at, plainEnd - at);
        if (plain.contains(QLatin1Char('<')))
            return value;
        text += decodedText(plain.toString());
        if (section < 0)
            return text;
        const int textStart = section + CdataMarks::StartLength;
        const int end = value.indexOf(CdataMarks::endText(), textStart);
        if (end < 0)
            return value;
        text += value.midRef(textStart, end - textStart);
        at = end + CdataMarks::EndLength;
    }
}

} // namespace

QString ZCtiLib::getTagValue(QString msg, QString tag, int beginidx)
{
    const int start = CdataMarks::indexOutside(msg, tag, qMax(beginidx, 0));
    if (start < 0)
        return QString();
    const QString endTag = QString(tag).replace(QLatin1Char('<'), QLatin1String("</"));
    const int valueStart = start + tag.size();
    const int end = CdataMarks::indexOutside(msg, endTag, start);
    if (end < valueStart)
        return QString();
    return valueAsRead(msg.mid(valueStart, end - valueStart));
}

QStringList ZCtiLib::getTagsValues(QString msg, QString tag)
{
    // One forward pass: start tags and end tags are each searched once, so
    // a message of start tags that never end costs its length, not its
    // length squared. A value ends at its end tag or where the next start
    // tag of the same name begins, whichever comes first: well-formed lists
    // read as before, and items nested in one another cannot make values
    // overlap (their total stays within the message's size).
    QStringList values;
    const QString endTag = QString(tag).replace(QLatin1Char('<'), QLatin1String("</"));
    int end = -2; // not searched yet; -1: no end tag at or after the search point
    int at = msg.indexOf(tag);
    while (at >= 0) {
        const int valueStart = at + tag.size();
        const int next = msg.indexOf(tag, at + 1);
        if (end != -1 && end < at)
            end = msg.indexOf(endTag, at);
        if (end < 0) {
            // No end tag anywhere after this start tag.
            values.append(QString());
        } else {
            const int stop = next >= 0 && next < end ? next : end;
            values.append(stop >= valueStart ? valueAsRead(msg.mid(valueStart, stop - valueStart)) : QString());
        }
        at = next;
    }
    return values;
}

QString ZCtiLib::verbosityToString(int severity)
{
    if (severity < 0 || severity > 7)
        return QStringLiteral("DEBUG");
    return QLatin1String(kVerbosityNames[severity]);
}

int ZCtiLib::verbosityStringToInt(QString verbosity)
{
    for (int i = 0; i < 8; ++i) {
        if (verbosity == QLatin1String(kVerbosityNames[i]))
            return i;
    }
    // Unknown names count as the least severe level, as unknown numbers do.
    return 7;
}

QStringList ZCtiLib::getQueueList()
{
    return m_queuesMap.keys();
}

QString ZCtiLib::getQueueName(QString queueId)
{
    for (auto it = m_queuesMap.cbegin(); it != m_queuesMap.cend(); ++it) {
        if (QLatin1String("queue_") + QString::number(it.value()) == queueId)
            return it.key();
    }
    return QString();
}

void ZCtiLib::parseZServBlfStatus(const QString &message)
{
    emit sigUpdatedZServBlfStatusRcvd(getTagValue(message, QStringLiteral("<EName>")),
                                      getTagValue(message, QStringLiteral("<State>")),
                                      getTagValue(message, QStringLiteral("<blfContext>")));
}

void ZCtiLib::parseZServBlfListStatus(const QString &message)
{
    const QStringList entries = getTagsValues(message, QStringLiteral("<ZServiceStatus>"));
    for (const QString &entry : entries)
        parseZServBlfStatus(entry);
}

void ZCtiLib::parseExtenStatus(const QString &message)
{
    emit extenStatusUpdated(extenStatusFrom(message));
}

void ZCtiLib::parseExtenListStatus(const QString &message)
{
    // Receivers may take the list through a queued connection.
    static const int listType = qRegisterMetaType<ExtenStatusList>("ExtenStatusList");
    Q_UNUSED(listType)

    ExtenStatusList list;
    const QStringList entries = getTagsValues(message, QStringLiteral("<Exten>"));
    list.reserve(entries.size());
    for (const QString &entry : entries)
        list.append(extenStatusFrom(entry));
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Recevied updated Extensions Status :" << double(list.size())
                                              << "extensions," << double(message.size()) << "characters"
                                              << RVNL::EndLine;
    emit extenListStatusUpdated(list);
}

void ZCtiLib::parseQueueList(const QString &message)
{
    const QStringList ids = getTagsValues(message, QStringLiteral("<ID>"));
    const QStringList names = getTagsValues(message, QStringLiteral("<QName>"));
    if (ids.size() != names.size())
        return;
    for (int i = 0; i < ids.size(); ++i)
        m_queuesMap[names.at(i)] = ids.at(i).toInt();
    emit sigUpdatedQueueListReceived();
}

void ZCtiLib::parseQueuedCalls(const QString &message)
{
    const QString qname = getTagValue(message, QStringLiteral("<QName>"));
    QString queueName;
    if (qname.contains(QLatin1Char('_'))) {
        const int id = qname.section(QLatin1Char('_'), 1, 1).toInt();
        for (auto it = m_queuesMap.cbegin(); it != m_queuesMap.cend(); ++it) {
            if (it.value() == id) {
                queueName = it.key();
                break;
            }
        }
    }

    const QStringList times = getTagsValues(message, QStringLiteral("<Time>"));
    const QTime now = QTime::currentTime();
    int sum = 0;
    int maximum = 0;
    for (const QString &time : times) {
        int waited = QTime::fromString(time, QStringLiteral("hh:mm:ss")).secsTo(now);
        // The server gives a time of day only: one more than half a day
        // after now was yesterday's (a call queued before midnight).
        if (waited < -12 * 3600)
            waited += 24 * 3600;
        sum += waited;
        maximum = qMax(maximum, waited);
    }
    const int count = times.size();
    const int mean = count > 0 ? sum / count : 0;
    emit queuedCallsBriefStatsUpdated(queueName, count, mean, maximum);
}

void ZCtiLib::parseLoggerMessage(const QString &message)
{
    if (m_loggerModel->columnCount() == 0)
        initZLoggerModel();

    const QString verbosity = getTagValue(message, QStringLiteral("<Verbosity>"));
    auto *verbosityItem = new QStandardItem(verbosityToString(verbosity.toInt()));
    verbosityItem->setData(verbosity, kVerbosityTextRole);
    m_loggerModel->appendRow({
        new QStandardItem(getTagValue(message, QStringLiteral("<UniqueId>"))),
        verbosityItem,
        new QStandardItem(getTagValue(message, QStringLiteral("<Date>"))),
        new QStandardItem(getTagValue(message, QStringLiteral("<Message>"))),
        new QStandardItem(getTagValue(message, QStringLiteral("<field1>"))),
        new QStandardItem(getTagValue(message, QStringLiteral("<field2>"))),
    });
    if (m_loggerModel->rowCount() > kLoggerModelRows)
        m_loggerModel->removeRows(0, m_loggerModel->rowCount() - kLoggerModelRows);
    emit zLoggerMessagesUpdated(m_loggerModel);
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Logger message received: " << double(message.size()) << "characters"
                                              << RVNL::EndLine;
}

void ZCtiLib::parsePhoneCDR(const QString &message)
{
    // A long history is built on the thread pool; publishCallHistory hands
    // the model on when it is ready.
    m_cdrBuilder->start(message, m_exten, {{tr("T"), tr("Utente"), tr("Data")}, tr("num. non valido")});
}

void ZCtiLib::publishCallHistory(QStandardItemModel *model)
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Cdr model has now " << double(model->rowCount()) << "rows." << RVNL::EndLine;
    // A list that arrived before the receiver let go of this object (a lost
    // connection cuts the main window's connections) has nobody to own its
    // model any more.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ZCtiLib::cdrParsed))) {
        delete model;
        return;
    }
    m_cdrModel = model;
    emit cdrParsed(m_cdrModel);
}
