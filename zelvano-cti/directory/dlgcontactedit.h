#pragma once

#include <QDialog>

class QRegExpValidator;

namespace Ui {
class dlgContactEdit;
}

// The modal editor of a personal phonebook contact. It checks the e-mail
// address and the telephone number and wants name, surname and number
// before it accepts; the caller reads the fields and talks to the PBX.
class DlgContactEdit : public QDialog
{
    Q_OBJECT

public:
    explicit DlgContactEdit(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DlgContactEdit() override;

    void setContact(const QString &name, const QString &surname, const QString &company,
                    const QString &division, const QString &telNum, const QString &email);
    void clearFields();
    void setTelNum(const QString &telNum);
    // Title of the group box and of the window.
    void setTitle(const QString &title);

    QString getName() const;
    QString getSurname() const;
    QString getCompany() const;
    QString getDivision() const;
    QString getTelNum() const;
    QString getEmail() const;

    void setVisible(bool visible) override;

private slots:
    void onSaveContact();

private:
    Ui::dlgContactEdit *ui;
    QRegExpValidator *m_emailValidator;
    QRegExpValidator *m_phoneValidator;
};
