#pragma once

#include <QLabel>

// A label that reports a left click and still lets the press reach its
// parent. Used for the mute icons and the balloon's logo; it never takes the
// keyboard focus.
class ZPClickableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ZPClickableLabel(QWidget *parent = nullptr);

    // Shows the image stored at a resource path such as ":/images/InputAudio.png".
    void setPixmapFromResource(const char *path);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
