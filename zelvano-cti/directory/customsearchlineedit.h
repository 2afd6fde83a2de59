#pragma once

#include <QLineEdit>
#include <QStringList>

class LineEditClearButton;

// A directory search field with a clear button; Down moves on to the view,
// and key presses that are main-window shortcuts are handed on.
class CustomSearchLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CustomSearchLineEdit(QWidget *parent = nullptr);
    ~CustomSearchLineEdit() override;

    void setShortcutsMap(const QStringList &keys);

signals:
    void sigDownArrowClicked();
    void sigShortcutRequested(QString keyText);

private slots:
    void updateCloseButton(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    LineEditClearButton *m_clearButton;
    QStringList m_shortcutKeys;
};
