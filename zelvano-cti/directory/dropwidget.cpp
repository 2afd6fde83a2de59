/*
 * Turns text dropped on a small picture window into a dial string and emits it in a signal. A drag
 * is accepted whatever it carries, so the text is judged only on the drop, and one that gives no
 * number ends there silently. The mouse handlers share the drag flag and the press offset to move
 * the window.
 */
#include "directory/dropwidget.h"

#include "directory/accessiblewindow.h"
#include "directory/directoryresources.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

namespace {
const int AreaSide = 50;
}

dropWidget::dropWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pixmapLabel(new QLabel(this))
{
    // The area is a window of its own: a screen reader names it by the
    // service the settings switch on.
    AccessibleWindow::readAsWindow(this);
    setWindowTitle(tr("Servizio Drop-to-Call"));
    initDirectoryResources();
    setFixedSize(AreaSide, AreaSide);
    setAcceptDrops(true);
    setWindowOpacity(0.3);
    m_pixmapLabel->setFixedSize(AreaSide, AreaSide);
    m_pixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/z-icon-droparea.png")));
    m_pixmapLabel->show();
    show();
}

dropWidget::~dropWidget() = default;

QString dropWidget::numberFromDroppedText(const QString &text)
{
    // Line breaks and tabs become blanks here, so the one blank among the separators covers them
    // too. Example: "+39 06/123-45" becomes "0039 06/123-45", then "00390612345", and
    // "0*00390612345" is returned.
    QString t = text.simplified();
    t.replace(QLatin1Char('+'), QLatin1String("00"));
    static const QString separators = QStringLiteral(" -,./\\()");
    for (const QChar c : separators)
        t.remove(c);
    // Digits only: a looser number check would also take "inf" or "1e5"
    // and dial them.
    if (t.isEmpty())
        return QString();
    for (const QChar c : qAsConst(t)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    }
    return QLatin1String("0*") + t;
}

void dropWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->pos();
    }
}

void dropWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void dropWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // Global position less the press offset keeps the pressed point of the area under the cursor.
    if (m_dragging)
        move(event->globalPos() - m_dragOffset);
}

void dropWidget::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void dropWidget::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    const QString number = numberFromDroppedText(event->mimeData()->text());
    if (!number.isEmpty())
        emit sigStartNewCall(number);
}
