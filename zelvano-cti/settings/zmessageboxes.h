#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

#include <functional>

// Every message box and file dialog of the program goes through here, so
// that a test can answer it in place of a person. Without a handler a
// question is a real QMessageBox run modally, a notice (one OK button) a
// real QMessageBox that stays open while the program goes on, the file
// dialog a real one.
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
        // The button Enter and Escape press; NoButton leaves Qt's choice.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    };

    using Handler = std::function<QMessageBox::StandardButton(const Request &)>;

    struct FileRequest
    {
        QWidget *parent = nullptr;
        QString caption;
        QString directory;
        QString filter;
    };

    // Returns the chosen file name, empty when the dialog was cancelled.
    using FileHandler = std::function<QString(const FileRequest &)>;

    // Shows the box and returns the button that closed it; a box ended
    // without an answer (the program quit under it) gives its escape
    // button, never a yes. Only for questions asked where the program can
    // wait: the box serves events, and a quit or a log-off served there may
    // destroy what the caller works on.
    static QMessageBox::StandardButton ask(const Request &request);

    // Shows a notice with an OK button and returns at once, the box open: a
    // notice raised inside a handler (a login answer, an engine report) runs
    // no event loop of its own there.
    static void notify(const Request &request);

    // Replaces the real boxes (an empty handler restores them).
    static void setHandler(const Handler &handler);

    // Asks for the name of a file to save to; empty when cancelled.
    static QString saveFileName(const FileRequest &request);
    // Replaces the real file dialog (an empty handler restores it).
    static void setFileHandler(const FileHandler &handler);

    // Notices (notify()); both return Ok.
    static QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                                   const QString &text);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title,
                                               const QString &text);

private:
    static Handler &handler();
    static FileHandler &fileHandler();
};
