#include "zctilib.h"

#include "ravinlogger.h"

void ZCtiLib::parseServerData(QString msg)
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << QStringLiteral("Message received: ") + msg << RVNL::EndLine;
}
