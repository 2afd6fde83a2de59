#ifndef ZELVANOLOGGERMESSAGE_H
#define ZELVANOLOGGERMESSAGE_H

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One message of the PBX logger, as its fields are laid out on the wire.
struct ZelvanoLoggerMessage
{
    int verbosity = 0;
    QDateTime date;
    QString uniqueId;
    QString message;
    QString field1;
    QString field2;
};

Q_DECLARE_METATYPE(ZelvanoLoggerMessage)

#endif // ZELVANOLOGGERMESSAGE_H
