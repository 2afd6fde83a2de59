#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

#include <functional>

// Every modal message box and file dialog of the program goes through here,
// so that a test can answer it in place of a person. Without a handler the
// box is a real QMessageBox run modally, the file dialog a real one.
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

    // Shows the box and returns the button that closed it.
    static QMessageBox::StandardButton ask(const Request &request);

    // Replaces the real boxes (an empty handler restores them).
    static void setHandler(const Handler &handler);

    // Asks for the name of a file to save to; empty when cancelled.
    static QString saveFileName(const FileRequest &request);
    // Replaces the real file dialog (an empty handler restores it).
    static void setFileHandler(const FileHandler &handler);

    static QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                                   const QString &text);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title,
                                               const QString &text);

private:
    static Handler &handler();
    static FileHandler &fileHandler();
};
