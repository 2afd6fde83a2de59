#ifndef CDATAMARKS_H
#define CDATAMARKS_H

#include <QLatin1String>

// The marks around an XML CDATA section. What stands between them is text,
// not markup: the tags and envelope ends a chat text may carry there are
// never the message's own, for the framer, the tag reader and the value
// reader alike.
namespace CdataMarks {

constexpr char Start[] = "<![CDATA[";
constexpr int StartLength = int(sizeof(Start)) - 1;
constexpr char End[] = "]]>";
constexpr int EndLength = int(sizeof(End)) - 1;

inline QLatin1String startText()
{
    return QLatin1String(Start, StartLength);
}

inline QLatin1String endText()
{
    return QLatin1String(End, EndLength);
}

} // namespace CdataMarks

#endif // CDATAMARKS_H
