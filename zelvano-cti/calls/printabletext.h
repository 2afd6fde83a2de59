#pragma once

#include <QString>

// Text from the server as a person reads it on one line: without control
// characters (C0, DEL, C1) and Unicode line and paragraph separators. A
// caller id or a name may carry the line ends of whatever produced it.
QString printableText(const QString &text);
