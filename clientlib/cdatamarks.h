#ifndef CDATAMARKS_H
#define CDATAMARKS_H

#include <QLatin1String>
#include <QString>
#include <QStringView>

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

// Where what first stands in text at or after from, outside every CDATA
// section; -1 when nowhere, also when a section without its end comes
// first. Each search goes on from where it stopped, so the cost stays the
// length searched, however many sections and matches there are.
template <typename Needle>
int indexOutside(const QString &text, const Needle &what, int from)
{
    int at = text.indexOf(what, from);
    while (at >= 0) {
        // A section that starts before the match, its start mark included.
        const int searched = qMin(text.size(), at + StartLength) - from;
        const int section = QStringView(text).mid(from, searched).indexOf(startText());
        if (section < 0 || from + section >= at)
            return at;
        const int end = text.indexOf(endText(), from + section + StartLength);
        if (end < 0)
            return -1;
        from = end + EndLength;
        if (at < from)
            at = text.indexOf(what, from);
    }
    return -1;
}

} // namespace CdataMarks

#endif // CDATAMARKS_H
