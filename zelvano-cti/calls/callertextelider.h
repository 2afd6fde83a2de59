#pragma once

#include <QString>

class QFontMetrics;
class QLabel;

// Fits a caller text (one or more lines: a notice, a name, a number) into a
// width line by line. A line too wide ends in an ellipsis; when it ends in a
// number after a blank, the number stays whole and the text before it is
// shortened, so a long name never hides whom to call back.
class CallerTextElider
{
public:
    static QString elide(const QString &text, const QFontMetrics &metrics, int width);
    // Shows the text in the label, elided to the label's width, whole in the
    // tooltip when shortened. Until it is laid out on screen the label has no
    // width of its own, so a hidden label gets the whole text.
    static void showIn(QLabel *label, const QString &text);

private:
    static QString elideLine(const QString &line, const QFontMetrics &metrics, int width);
};
