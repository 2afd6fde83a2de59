/*
 * Turns a left press into clicked(), at the press and not at the release.
 */
#include "calls/zpclickablelabel.h"

#include <QMouseEvent>
#include <QPixmap>

ZPClickableLabel::ZPClickableLabel(QWidget *parent)
    : QLabel(parent)
{
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, false);
}

void ZPClickableLabel::setPixmapFromResource(const char *path)
{
    setPixmap(QPixmap(QString::fromLatin1(path)));
}

void ZPClickableLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // Ignoring the event is what makes Qt pass the press on.
    event->ignore();
}
