#pragma once

#include <QString>

// Text from others (the server's names and numbers, the user's contacts)
// in a menu entry, a button or a group box title, where "&" marks the
// letter after it as the entry's key and is not shown: "Zoë & <Ann>" read
// "Zoë  <Ann>", "Zoë & Ann" with an underlined "A".
class MenuText
{
public:
    // The text with each "&" doubled, so that it shows as written.
    static QString literal(const QString &text);
    // What an entry made with literal() reads: each "&&" as "&".
    static QString plain(const QString &text);
};
