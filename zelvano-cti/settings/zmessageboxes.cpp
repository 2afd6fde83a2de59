#include "settings/zmessageboxes.h"

#include <QAbstractButton>
#include <QFileDialog>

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
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    if (chosen == QMessageBox::NoButton && box.escapeButton())
        return box.standardButton(box.escapeButton());
    return chosen;
}

void ZMessageBoxes::notify(const Request &request)
{
    if (handler()) {
        handler()(request);
        return;
    }
    auto *box = new QMessageBox(request.icon, request.title, request.text, QMessageBox::Ok, request.parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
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
