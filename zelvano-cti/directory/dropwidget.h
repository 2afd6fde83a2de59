#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;

// A small half-transparent area on the desktop: a number dropped on it is
// dialled as an outside number. The user moves it with the left button.
class dropWidget : public QWidget
{
    Q_OBJECT

public:
    explicit dropWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~dropWidget() override;

    // The dial string for a dropped text ("0*" + digits), or an empty text
    // when the text is no telephone number.
    static QString numberFromDroppedText(const QString &text);

signals:
    void sigStartNewCall(QString number);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QLabel *m_pixmapLabel;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
