#ifndef CTIMESSAGETAGS_H
#define CTIMESSAGETAGS_H

#include <QString>
#include <QVector>

// Which of a fixed set of tags a server message holds, found in one pass
// over the message: the dispatcher asks for some thirty tags, and looking
// for each in turn read a list of ten thousand calls thirty times.
class CtiMessageTags
{
public:
    // tags: texts that each begin with "<", as the dispatcher writes them;
    // the array must outlive this object.
    CtiMessageTags(const QString &message, const char *const *tags, int count);

    // Whether the message holds the tag anywhere outside a CDATA section,
    // exactly as written (case included). A tag outside the set is looked
    // for in the message itself.
    bool has(const char *tag) const;

private:
    const QString &m_message;
    const char *const *m_tags;
    int m_count;
    QVector<bool> m_present;
};

#endif // CTIMESSAGETAGS_H
