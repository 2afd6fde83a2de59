/*
 * A key press is first compared with the shortcuts, then typed by QLineEdit, and only then
 * answered with a tone and signals. On-screen keypad input enters through insertKeypadDigit and
 * gets the same tones and prefix. Each text change also shows or hides the clear button.
 */
#include "directory/customlineedit.h"

#include "directory/keytones.h"
#include "directory/lineeditclearbutton.h"
#include "directory/shortcutkeytext.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QKeyEvent>
#include <QRegExpValidator>

CustomLineEdit::CustomLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_clearButton(new LineEditClearButton(this))
    , m_appDirPath(QCoreApplication::applicationDirPath())
{
    connect(this, &QLineEdit::textChanged, this, &CustomLineEdit::updateCloseButton);
    m_clearButton->fitField();
    setValidator(new QRegExpValidator(QRegExp(QStringLiteral("([0-9*#])+"), Qt::CaseSensitive, QRegExp::RegExp),
                                      this));
}

CustomLineEdit::~CustomLineEdit() = default;

void CustomLineEdit::setShortcutsMap(const QStringList &keys)
{
    m_shortcutKeys = keys;
}

void CustomLineEdit::updateCloseButton(const QString &text)
{
    m_clearButton->setVisible(!text.isEmpty());
}

void CustomLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    m_clearButton->place();
}

void CustomLineEdit::playTone(const QString &keyName)
{
    KeyTones::play(KeyTones::fileOf(m_appDirPath, keyName));
}

void CustomLineEdit::addOutsideLinePrefix()
{
    // Only the exact text "0" is extended, so "01" or a finished "0*" stays as it is.
    if (text() == QLatin1String("0"))
        insert(QStringLiteral("*"));
}

void CustomLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString keyText = ShortcutKeyText::of(event);
    if (m_shortcutKeys.contains(keyText)) {
        emit sigShortcutRequested(keyText);
        // Returning before QLineEdit sees the key keeps the shortcut's character out of the
        // number.
        return;
    }

    QLineEdit::keyPressEvent(event);

    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The offset from Key_0 gives the character: Key_7 is 7 places on, hence "7".
        const QString digit(QChar('0' + (key - Qt::Key_0)));
        emit sigDigitClicked(digit);
        playTone(digit);
    } else if (key == Qt::Key_Asterisk) {
        emit sigDigitClicked(QStringLiteral("*"));
        playTone(QStringLiteral("s"));
    } else if (key == Qt::Key_NumberSign) {
        emit sigDigitClicked(QStringLiteral("#"));
        playTone(QStringLiteral("p"));
    } else if (key == Qt::Key_V && (event->modifiers() & Qt::ControlModifier)) {
        // QLineEdit has already handled Ctrl+V by itself; paste() replaces the whole text with the
        // cleaned clipboard.
        paste();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit sigEnter();
    } else if (key == Qt::Key_Down) {
        if (completer() && completer()->model() && completer()->model()->rowCount() >= 1)
            emit sigShowCompleter();
    }

    // Deleting the star of "0*" leaves "0"; adding the prefix then would bring the star straight
    // back, and it could never be removed.
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete && key != Qt::Key_Cancel)
        addOutsideLinePrefix();
}

void CustomLineEdit::insertKeypadDigit(QString key)
{
    // The name is translated twice: "Ast" becomes "s" for the tone and then "*" for the text.
    if (key == QLatin1String("Pound"))
        key = QStringLiteral("p");
    else if (key == QLatin1String("Ast"))
        key = QStringLiteral("s");
    playTone(key);

    if (key == QLatin1String("p"))
        key = QStringLiteral("#");
    else if (key == QLatin1String("s"))
        key = QStringLiteral("*");
    insert(key);
    addOutsideLinePrefix();
    // Reports the pressed key alone; a star added by the prefix is not signalled.
    emit sigDigitClicked(key);
}

void CustomLineEdit::paste()
{
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    // For example, "(030) 12-34" becomes "0301234".
    static const QString separators = QStringLiteral(" -,'./\\():\n\t");
    for (const QChar c : separators)
        text.remove(c, Qt::CaseSensitive);
    setText(text);
}
