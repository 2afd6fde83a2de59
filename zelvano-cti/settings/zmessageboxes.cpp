#include "settings/zmessageboxes.h"

#include "settings/titleroom.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

ZMessageBoxes::Handler &ZMessageBoxes::handler()
{
    static Handler h;
    return h;
}

void ZMessageBoxes::setHandler(const Handler &h)
{
    handler() = h;
}

ZMessageBoxes::FileHandler &ZMessageBoxes::fileHandler()
{
    static FileHandler h;
    return h;
}

void ZMessageBoxes::setFileHandler(const FileHandler &h)
{
    fileHandler() = h;
}

QString ZMessageBoxes::saveFileName(const FileRequest &request)
{
    if (fileHandler())
        return fileHandler()(request);
    return QFileDialog::getSaveFileName(request.parent, request.caption, request.directory, request.filter);
}

QMessageBox::StandardButton ZMessageBoxes::ask(const Request &request)
{
    if (handler())
        return handler()(request);

    QMessageBox box(request.icon, request.title, request.text, request.buttons, request.parent);
    for (const auto &label : request.buttonTexts) {
        if (QAbstractButton *button = box.button(label.first))
            button->setText(label.second);
    }
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    if (request.escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(request.escapeButton);
    TitleRoom::fit(&box);
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    if (chosen == QMessageBox::NoButton && box.escapeButton())
        return box.standardButton(box.escapeButton());
    return chosen;
}

namespace {

// A notice waiting for the one on screen to close, with a guard on the
// window it belongs to.
struct PendingNotice
{
    ZMessageBoxes::Request request;
    QPointer<QWidget> parent;
};

QList<PendingNotice> &pendingNotices()
{
    static QList<PendingNotice> notices;
    return notices;
}

QPointer<QMessageBox> &noticeShown()
{
    static QPointer<QMessageBox> box;
    return box;
}

// The next notice whose window is still there, if none is on screen.
void showNextNotice()
{
    while (!noticeShown() && !pendingNotices().isEmpty()) {
        const PendingNotice next = pendingNotices().takeFirst();
        if (next.request.parent && !next.parent)
            continue;
        auto *box = new QMessageBox(next.request.icon, next.request.title, next.request.text, QMessageBox::Ok,
                                    next.request.parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        TitleRoom::fit(box);
        noticeShown() = box;
        // Closed, or gone with its window: the next one's turn, once this
        // one has left the screen.
        QObject::connect(box, &QObject::destroyed, [] { QTimer::singleShot(0, &showNextNotice); });
        box->open();
    }
}

} // namespace

void ZMessageBoxes::notify(const Request &request)
{
    if (handler()) {
        handler()(request);
        return;
    }
    // One at a time: window-modal boxes of one window block each other's
    // keyboard, so with two open (no microphone and no speaker) neither took
    // Enter or Escape and only the mouse closed them.
    pendingNotices().append({request, request.parent});
    showNextNotice();
}

QMessageBox::StandardButton ZMessageBoxes::information(QWidget *parent, const QString &title,
                                                       const QString &text)
{
    Request r;
    r.icon = QMessageBox::Information;
    r.parent = parent;
    r.title = title;
    r.text = text;
    r.buttons = QMessageBox::Ok;
    notify(r);
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ZMessageBoxes::warning(QWidget *parent, const QString &title,
                                                   const QString &text)
{
    Request r;
    r.icon = QMessageBox::Warning;
    r.parent = parent;
    r.title = title;
    r.text = text;
    r.buttons = QMessageBox::Ok;
    notify(r);
    return QMessageBox::Ok;
}
