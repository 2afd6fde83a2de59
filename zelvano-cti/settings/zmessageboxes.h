#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

#include <functional>

// Every modal message box of the settings goes through here, so that a
// test can answer it in place of a person. Without a handler the box is a
// real QMessageBox run modally.
class ZMessageBoxes
{
public:
    struct Request
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QWidget *parent = nullptr;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        // Labels that replace the standard texts of some buttons.
        QList<QPair<QMessageBox::StandardButton, QString>> buttonTexts;
    };

    using Handler = std::function<QMessageBox::StandardButton(const Request &)>;

    // Shows the box and returns the button that closed it.
    static QMessageBox::StandardButton ask(const Request &request);

    // Replaces the real boxes (an empty handler restores them).
    static void setHandler(const Handler &handler);

    static QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                                   const QString &text);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title,
                                               const QString &text);

private:
    static Handler &handler();
};
