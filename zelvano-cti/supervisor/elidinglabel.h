#ifndef ELIDINGLABEL_H
#define ELIDINGLABEL_H

#include <QLabel>
#include <QString>

// A one-line label that shows its text whole where it has the room and
// shortened with "…" where it has not, the whole text then in its tooltip.
// It asks its layout for the room of the whole text and makes do with less,
// so a narrow cell shortens the text instead of cutting it mid-letter.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    void setWholeText(const QString &text);
    QString wholeText() const { return m_wholeText; }
    // Whether the text's last word (the time after a date, say) always stays
    // whole: the words before it are shortened, and the label needs at least
    // the room of "…" and that word.
    void setKeepsLastWord(bool keeps);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int textRoom(const QString &text) const;
    void showFitting();
    // The part that is never shortened: the last word with the blank before
    // it, or nothing.
    QString keptEnd() const;

    QString m_wholeText;
    bool m_keepsLastWord = false;
    // Until the layout has given it a place the label has no width of its
    // own: it shows the whole text.
    bool m_placed = false;
};

#endif // ELIDINGLABEL_H
