// Fuzz target of the signal-channel record. The first byte is the key
// length (up to 63), then the key, two bytes of event and line, then the
// event text (as the engine passes on texts from SIP peers). The record
// must carry the text in one SipMessage element without a "<" of its own,
// escaped so that unescaping gives the phrase back, and its wire line must
// be the Base64 of whole cipher blocks ended by CR LF.
#include "remotesignalchannel.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t keyLength = data[0] % 64;
    if (size < 3 + keyLength)
        return 0;
    const QByteArray key(reinterpret_cast<const char *>(data + 1), int(keyLength));
    const int event = int8_t(data[1 + keyLength]);
    const int line = int8_t(data[2 + keyLength]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 3 + keyLength),
                                           int(size - 3 - keyLength));

    bool wellFormed = false;
    const QString record = RemoteSignalChannel::buildRecord(event, line, text, &wellFormed);
    const QString open = QStringLiteral("<SipMessage>");
    const QString close = QStringLiteral("</SipMessage>");
    const int start = record.indexOf(open);
    const int end = record.indexOf(close);
    if (start < 0 || end < start || record.count(open) != 1 || record.count(close) != 1)
        std::abort();
    const QString inner = record.mid(start + open.size(), end - start - open.size());
    if (inner.contains(QLatin1Char('<')))
        std::abort();
    const QStringList parts = text.split(QStringLiteral("#*#"));
    if (wellFormed != (parts.size() == 2))
        std::abort();
    // Unescaping gives the phrase back as it was.
    QString unescaped = inner;
    unescaped.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (unescaped != (wellFormed ? parts.at(1) : text))
        std::abort();

    const QByteArray wire = RemoteSignalChannel::encodeRecord(record, key);
    if (!wire.endsWith("\r\n"))
        std::abort();
    const QByteArray cipher = QByteArray::fromBase64(wire.chopped(2));
    if (cipher.size() % 8 != 0 || cipher.size() < record.toLatin1().size() || cipher.size() >= record.toLatin1().size() + 8)
        std::abort();
    return 0;
}
