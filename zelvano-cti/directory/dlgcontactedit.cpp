#include "directory/dlgcontactedit.h"

#include "settings/zmessageboxes.h"
#include "ui_dlgcontactedit.h"

#include <QRegExpValidator>

namespace {
// The state of a field's text under its validator; text set by the program
// was never filtered while typing, so it is tested here.
QValidator::State stateOf(const QRegExpValidator *validator, const QString &text)
{
    QString copy = text;
    int pos = 0;
    return validator->validate(copy, pos);
}
} // namespace

DlgContactEdit::DlgContactEdit(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(new Ui::dlgContactEdit)
{
    ui->setupUi(this);
    // The form's fixed sizes (dialog 250 x 251, group 231 x 245) are less
    // than the labels need in some fonts and languages: both keep a fixed
    // size, at least what their content needs.
    ensurePolished();
    const QSize group = ui->groupBox->minimumSize().expandedTo(ui->groupBox->minimumSizeHint());
    ui->groupBox->setMinimumSize(group);
    ui->groupBox->setMaximumHeight(group.height());
    setFixedSize(size().expandedTo(minimumSizeHint()));
    // Before the "@" every sign an address may hold unquoted ("&", "'",
    // "+", "/" and the like: o'brien@acme.ie and r&d@acme.it are real
    // addresses, and a phonebook contact holding one could not be saved
    // at all), after it a host name with a top-level domain of any length.
    // Blanks, quotes, brackets, commas and a second "@" stay out.
    m_emailValidator = new QRegExpValidator(
        QRegExp(QStringLiteral("[A-Z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Z0-9.-]+\\.[A-Z]{2,}"), Qt::CaseInsensitive,
                QRegExp::RegExp),
        this);
    m_phoneValidator = new QRegExpValidator(
        QRegExp(QStringLiteral("^[+]?[0-9]+$"), Qt::CaseInsensitive, QRegExp::RegExp), this);
    ui->txtEmail->setValidator(m_emailValidator);
    ui->txtTelNum->setValidator(m_phoneValidator);
    connect(ui->btSave, &QPushButton::clicked, this, &DlgContactEdit::onSaveContact);
    connect(ui->btCancel, &QPushButton::clicked, this, &DlgContactEdit::reject);
}

DlgContactEdit::~DlgContactEdit()
{
    delete ui;
}

void DlgContactEdit::setContact(const QString &name, const QString &surname, const QString &company,
                                const QString &division, const QString &telNum, const QString &email)
{
    ui->txtName->setText(name);
    ui->txtSurname->setText(surname);
    ui->txtCompany->setText(company);
    ui->txtDivision->setText(division);
    ui->txtTelNum->setText(telNum);
    ui->txtEmail->setText(email);
    // The fields are narrow: a long text shows from its start, not its end.
    for (QLineEdit *field : {ui->txtName, ui->txtSurname, ui->txtCompany, ui->txtDivision, ui->txtTelNum, ui->txtEmail})
        field->home(false);
}

void DlgContactEdit::setVisible(bool visible)
{
    // One dialog serves every contact: each opens at the first name, not in
    // the field the last one was left in (a name typed at once went there).
    const bool opening = visible && !isVisible();
    if (opening)
        ui->txtName->setFocus(Qt::OtherFocusReason);
    QDialog::setVisible(visible);
    // The dialog hands that field a Tab's focus as it opens, which selects
    // the text and shows its end: the name shows from its start again.
    if (opening)
        ui->txtName->home(false);
}

void DlgContactEdit::clearFields()
{
    setContact(QString(), QString(), QString(), QString(), QString(), QString());
}

void DlgContactEdit::setTelNum(const QString &telNum)
{
    ui->txtTelNum->setText(telNum);
    ui->txtTelNum->home(false);
}

void DlgContactEdit::setTitle(const QString &title)
{
    ui->groupBox->setTitle(title);
    setWindowTitle(title);
}

QString DlgContactEdit::getName() const
{
    return ui->txtName->text();
}

QString DlgContactEdit::getSurname() const
{
    return ui->txtSurname->text();
}

QString DlgContactEdit::getCompany() const
{
    return ui->txtCompany->text();
}

QString DlgContactEdit::getDivision() const
{
    return ui->txtDivision->text();
}

QString DlgContactEdit::getTelNum() const
{
    return ui->txtTelNum->text();
}

QString DlgContactEdit::getEmail() const
{
    return ui->txtEmail->text();
}

void DlgContactEdit::onSaveContact()
{
    if (stateOf(m_emailValidator, ui->txtEmail->text()) == QValidator::Invalid) {
        ZMessageBoxes::warning(this, tr("Errore di inserimento"),
                               tr("Il valore inserito nel campo Email non è valido.\nPrego correggere il valore."));
        return;
    }
    if (stateOf(m_phoneValidator, ui->txtTelNum->text()) == QValidator::Invalid) {
        ZMessageBoxes::warning(
            this, tr("Errore di inserimento"),
            tr("Il valore inserito nel campo Numero di Telefono non è valido.\nPrego correggere il valore."));
        return;
    }
    if (ui->txtName->text().isEmpty() || ui->txtSurname->text().isEmpty() || ui->txtTelNum->text().isEmpty()) {
        ZMessageBoxes::warning(this, tr("Dati mancanti"),
                               tr("Per salvare il contatto è necessario riempire i campi obbligatori."));
        return;
    }
    accept();
}
