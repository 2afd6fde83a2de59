// Desk-phone commands relayed by the CTI server, and the phone's events that
// come back through it. Every command checks its input first: a refused value
// sends nothing and is reported in the log and on the debug output.
#include "zctilib.h"

#include "ctidebugtrace.h"

#include "logger.h"

#include <QRegularExpression>

namespace {

// The expression is built once, on the first call, and shared by all later ones. It takes an
// optional leading plus and then at least one digit, star or hash: "+123" and "*21#" pass, while
// an empty text, a lone "+" and "12 34" do not. Blanks are not tolerated, so callers trim the text
// before matching.
const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\+?[0-9\\*#]+$"));
    return re;
}

// Matches exactly one dialling character. Unlike numberPattern() it has no place for a plus, since
// a plus is not a tone that can be sent during a call.
const QRegularExpression &digitPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9\\*#]$"));
    return re;
}

// Key names the phone accepts; the hash and the star are "POUND" and "STAR".
const QStringList &phoneKeyNames()
{
    // The spelling counts, because isValidPhoneKey() compares with regard to case: "DNDOn" is in
    // the list, "DNDON" is not.
    static const QStringList names{ QStringLiteral("OK"), QStringLiteral("ENTER"), QStringLiteral("MUTE"),
        QStringLiteral("X"), QStringLiteral("CANCEL"), QStringLiteral("ANSWER"), QStringLiteral("CALLEND"),
        QStringLiteral("ONHOOK"), QStringLiteral("OFFHOOK"), QStringLiteral("REDIAL"), QStringLiteral("DNDOn"),
        QStringLiteral("DNDOff"), QStringLiteral("REC"), QStringLiteral("SPEAKER"), QStringLiteral("HEADSET"),
        QStringLiteral("TRANSFER"), QStringLiteral("HOLD"), QStringLiteral("0"), QStringLiteral("1"),
        QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
        QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("POUND"),
        QStringLiteral("STAR") };
    return names;
}

// Puts the envelope shared by all phone commands around inner. The text is inserted as it stands,
// so callers must pass finished elements and never a bare value.
QString phoneCommand(const QString &inner)
{
    return QLatin1String("<phoneCommand>") + inner + QLatin1String("</phoneCommand>");
}

} // namespace

// A refused input: one warning in the log and the same as a debug trace.
#define ZCTI_REFUSE_PHONE_COMMAND(text, value)                                                                    \
    do {                                                                                                          \
        logLine(RVNL::WarningPriority, Q_FUNC_INFO) << (text) << (value) << RVNL::EndLine;                        \
        qCDebug(ctiDebugTrace) << Q_FUNC_INFO << (text) << (value);                                               \
    } while (false)

void ZCtiLib::phoneCommandMakeCall(QString numberToCall)
{
    // The trimmed copy is both checked and sent, so " 123 " goes out as "123". The refusal below
    // reports the untrimmed argument instead, which shows in the log what the caller really
    // passed.
    const QString number = numberToCall.trimmed();
    if (!numberPattern().match(number).hasMatch()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid number to call:", numberToCall);
        return;
    }
    sendCmd(phoneCommand(
        QLatin1String("<makeCall>") + xmlElement("numberToCall", number) + QLatin1String("</makeCall>")));
}

// Hold, resume, answer and hang-up share one shape and differ only in the element around the line
// id. The id is opaque here: it must not be empty, and it is sent exactly as given, without
// trimming or a check of its form. Nothing is returned, so a caller cannot tell a refused command
// from a sent one.
void ZCtiLib::phoneCommandPutOnHold(QString lineId)
{
    if (lineId.isEmpty()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid line id:", lineId);
        return;
    }
    sendCmd(
        phoneCommand(QLatin1String("<putOnHold>") + xmlElement("lineId", lineId) + QLatin1String("</putOnHold>")));
}

void ZCtiLib::phoneCommandResumeFromHold(QString lineId)
{
    if (lineId.isEmpty()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid line id:", lineId);
        return;
    }
    sendCmd(phoneCommand(
        QLatin1String("<resumeFromHold>") + xmlElement("lineId", lineId) + QLatin1String("</resumeFromHold>")));
}

void ZCtiLib::phoneCommandAnswerIncomingCall(QString lineId)
{
    if (lineId.isEmpty()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid line id:", lineId);
        return;
    }
    sendCmd(phoneCommand(QLatin1String("<answerIncomingCall>") + xmlElement("lineId", lineId)
        + QLatin1String("</answerIncomingCall>")));
}

void ZCtiLib::phoneCommandHangupCall(QString lineId)
{
    if (lineId.isEmpty()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid line id:", lineId);
        return;
    }
    sendCmd(phoneCommand(
        QLatin1String("<hangupCall>") + xmlElement("lineId", lineId) + QLatin1String("</hangupCall>")));
}

// Needs both a line and a target. The line id is checked first, so when both are bad only the line
// id is reported.
void ZCtiLib::phoneCommandUnattendedTransfer(QString lineId, QString transferTo)
{
    if (lineId.isEmpty()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid line id:", lineId);
        return;
    }
    const QString to = transferTo.trimmed();
    if (!numberPattern().match(to).hasMatch()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid number to transfer:", transferTo);
        return;
    }
    sendCmd(phoneCommand(QLatin1String("<unattendedTransfer>") + xmlElement("lineId", lineId)
        + xmlElement("to", to) + QLatin1String("</unattendedTransfer>")));
}

// Applies the same checks in the same order as phoneCommandUnattendedTransfer(); only the
// enclosing element tells the two kinds of transfer apart. A change to the rules for one target
// number usually belongs in both.
void ZCtiLib::phoneCommandAttendedTransfer(QString lineId, QString transferTo)
{
    if (lineId.isEmpty()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid line id:", lineId);
        return;
    }
    const QString to = transferTo.trimmed();
    if (!numberPattern().match(to).hasMatch()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid number to transfer:", transferTo);
        return;
    }
    sendCmd(phoneCommand(QLatin1String("<attendedTransfer>") + xmlElement("lineId", lineId) + xmlElement("to", to)
        + QLatin1String("</attendedTransfer>")));
}

void ZCtiLib::phoneCommandUfwdSet(QString numberToForward)
{
    // An empty or blank number fails the pattern, which matters here: an empty ufwdSet element is
    // what phoneCommandUfwdUnset() sends to remove the forward, so a blank input cannot clear it
    // by accident.
    const QString number = numberToForward.trimmed();
    if (!numberPattern().match(number).hasMatch()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid number to forward:", numberToForward);
        return;
    }
    sendCmd(phoneCommand(xmlElement("ufwdSet", number)));
}

void ZCtiLib::phoneCommandUfwdUnset()
{
    // An empty forward target removes the forward.
    sendCmd(phoneCommand(QStringLiteral("<ufwdSet></ufwdSet>")));
}

// Only sends the question. The state reaches the program through handlePhoneEvent(), as
// phoneEventDndOn() or phoneEventDndOff().
void ZCtiLib::phoneCommandGetDndStatus()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting DND status." << RVNL::EndLine;
    sendCmd(phoneCommand(QStringLiteral("<getDndStatus></getDndStatus>")));
}

// Sends the digits in list order within one command. Characters that are not dialling characters
// are dropped one by one rather than failing the whole list: 1, #, x, * becomes the digit values
// 1, POUND, STAR.
void ZCtiLib::phoneCommandSendDtmf(QString lineId, QList<QChar> digits)
{
    if (lineId.isEmpty()) {
        ZCTI_REFUSE_PHONE_COMMAND("Invalid line id:", lineId);
        return;
    }
    QString digitParts;
    // qAsConst keeps the loop from detaching the implicitly shared list, which would copy it for
    // nothing.
    for (const QChar c : qAsConst(digits)) {
        const QString digit(c);
        if (!digitPattern().match(digit).hasMatch())
            continue;
        // The hash and the star travel under the same names that phoneKeyNames() uses for these
        // keys.
        if (c == QLatin1Char('#'))
            digitParts += xmlElement("digit", QStringLiteral("POUND"));
        else if (c == QLatin1Char('*'))
            digitParts += xmlElement("digit", QStringLiteral("STAR"));
        else
            digitParts += xmlElement("digit", digit);
    }
    // Reached both for an empty list and for one whose entries were all dropped; without this
    // check a command with no digits would be sent.
    if (digitParts.isEmpty()) {
        logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "No valid digits in list" << RVNL::EndLine;
        qCDebug(ctiDebugTrace) << Q_FUNC_INFO << "No valid digits in list";
        return;
    }
    sendCmd(phoneCommand(
        QLatin1String("<sendDtmf>") + xmlElement("lineId", lineId) + digitParts + QLatin1String("</sendDtmf>")));
}

// Sends the accepted keys in list order, repeats included, and skips unknown names without a
// message of their own. Only a list that leaves no key at all is refused.
void ZCtiLib::phoneCommandPressKey(QList<QString> keys)
{
    QString keyParts;
    for (const QString &key : qAsConst(keys)) {
        if (isValidPhoneKey(key))
            keyParts += xmlElement("key", key);
    }
    if (keyParts.isEmpty()) {
        logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "No valid keys in list" << RVNL::EndLine;
        qCDebug(ctiDebugTrace) << Q_FUNC_INFO << "No valid keys in list";
        return;
    }
    sendCmd(phoneCommand(QLatin1String("<pressKey>") + keyParts + QLatin1String("</pressKey>")));
}

// A key must equal one whole name from the list: "5" and "POUND" pass, "#" and "12" do not, so a
// number has to be given as one entry per digit.
bool ZCtiLib::isValidPhoneKey(const QString &key)
{
    return !key.isEmpty() && phoneKeyNames().contains(key);
}

// Becomes true once handlePhoneEvent() has seen a do-not-disturb event, and that method never sets
// it back to false.
bool ZCtiLib::isPhoneAutorized()
{
    return m_phoneAuthorized;
}

// Turns one message into at most one signal. The branches are tried from top to bottom and the
// first tag found decides, so a message holding several event tags raises only the signal of the
// earliest branch.
void ZCtiLib::handlePhoneEvent(QString xmlMsg)
{
    // A plain text search that includes both angle brackets. "<holdCall>" is therefore not found
    // inside "<unholdCall>", and a tag written with attributes would not be recognised.
    const auto has = [&xmlMsg](const char *tag) { return xmlMsg.contains(QLatin1String(tag)); };
    const auto value = [&xmlMsg](const char *tag) { return getTagValue(xmlMsg, QLatin1String(tag)); };

    if (has("<incomingCall>")) {
        emit phoneEventIncomingCall(value("<remoteSipUri>"), value("<remoteDisplayName>"), value("<callId>"));
    } else if (has("<outgoingCall>")) {
        emit phoneEventOutgoingCall(value("<remoteSipUri>"), value("<remoteDisplayName>"), value("<callId>"));
    } else if (has("<establishedCall>")) {
        emit phoneEventEstablishedCall(value("<remoteSipUri>"), value("<remoteDisplayName>"), value("<callId>"));
    } else if (has("<endedCall>")) {
        emit phoneEventEndedCall(value("<remoteSipUri>"), value("<remoteDisplayName>"), value("<callId>"));
    } else if (has("<missedCall>")) {
        emit phoneEventMissedCall(value("<remoteSipUri>"), value("<remoteDisplayName>"), value("<callId>"));
    } else if (has("<dnd>")) {
        // Only an authorised phone reports its do-not-disturb state.
        m_phoneAuthorized = true;
        // The flag is set before the signal, so a directly connected slot that asks
        // isPhoneAutorized() already gets true. Only the exact text "on" counts as on; every other
        // content, an empty one included, is reported as off.
        if (value("<dnd>") == QLatin1String("on"))
            emit phoneEventDndOn();
        else
            emit phoneEventDndOff();
    } else if (has("<holdCall>")) {
        emit phoneEventHoldCall(value("<callId>"));
    } else if (has("<unholdCall>")) {
        emit phoneEventUnholdCall(value("<callId>"));
    } else {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Unknown phone event!" << RVNL::EndLine;
    }
}
