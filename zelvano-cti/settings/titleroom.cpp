#include "settings/titleroom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

int TitleRoom::widthFor(const QString &title, const QWidget *window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QStyle *style = window ? window->style() : QApplication::style();
    // The window's icon and the frame's three buttons, each about a title
    // bar's height wide, and the frame's borders.
    const int button = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int needed = QFontMetrics(font).horizontalAdvance(title) + 4 * button + 2 * border;
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return needed;
    return qMin(needed, screen->availableGeometry().width() * 9 / 10);
}

void TitleRoom::fit(QInputDialog *dialog)
{
    // The question's text spans the dialog, between the layout's margins.
    auto *label = dialog->findChild<QLabel *>();
    if (!label)
        return;
    const QStyle *style = dialog->style();
    const int margins = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, dialog)
                        + style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, dialog);
    label->setMinimumWidth(widthFor(dialog->windowTitle(), dialog) - margins);
}

void TitleRoom::fit(QDialog *dialog)
{
    dialog->setMinimumWidth(qMax(dialog->minimumWidth(), widthFor(dialog->windowTitle(), dialog)));
}

void TitleRoom::fit(QMessageBox *box)
{
    // The box takes no minimum width of its own: it measures its layout
    // when it is shown. A spacer across the layout's columns makes the
    // layout that wide.
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(widthFor(box->windowTitle(), box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
