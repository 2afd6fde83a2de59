#pragma once

#include <QTextEdit>

// The text field of the SMS composer: once the text has reached 160 bytes
// in UTF-8, keys that would add text are refused; deleting and moving still
// work. The length is checked before the key is applied.
class SmsTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    static const int MaxBytes = 160;

    explicit SmsTextEdit(QWidget *parent = nullptr);

    // Bytes of the plain text in UTF-8.
    int utf8Length() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
