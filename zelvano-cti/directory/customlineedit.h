#pragma once

#include <QLineEdit>
#include <QStringList>

class LineEditClearButton;

// The number field: digits, "*" and "#" only while typing, a clear button,
// key tones, on-screen keypad input, a cleaned paste, and the outside-line
// prefix "0*" for a leading zero. Key presses that are main-window
// shortcuts are handed on instead of being typed.
class CustomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CustomLineEdit(QWidget *parent = nullptr);
    ~CustomLineEdit() override;

    // Key texts (see ShortcutKeyText) that are handed on as shortcuts.
    void setShortcutsMap(const QStringList &keys);
    // On-screen keypad: "0" to "9", "Ast" or "Pound".
    void insertKeypadDigit(QString key);

signals:
    void sigDigitClicked(QString digit);
    void sigEnter();
    void sigShowCompleter();
    void sigShortcutRequested(QString keyText);

public slots:
    // Replaces the text with the clipboard's text stripped of blanks,
    // separators and brackets.
    void paste();

private slots:
    void updateCloseButton(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void playTone(const QString &keyName);
    void addOutsideLinePrefix();

    LineEditClearButton *m_clearButton;
    QString m_appDirPath;
    QStringList m_shortcutKeys;
};
