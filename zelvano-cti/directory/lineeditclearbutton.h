#pragma once

#include <QToolButton>

class QLineEdit;

// The small clear button inside the right edge of a line edit: it empties
// the field and is shown only while the field holds text.
class LineEditClearButton : public QToolButton
{
    Q_OBJECT

public:
    explicit LineEditClearButton(QLineEdit *field);

    // Keeps the field tall and wide enough for the button.
    void fitField();
    // Moves the button to the field's right edge; call on every resize.
    void place();
    // Room the field's text must leave free on its right side.
    int reservedWidth() const;

private:
    int frameWidth() const;

    QLineEdit *m_field;
};
