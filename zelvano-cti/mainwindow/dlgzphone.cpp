#include "mainwindow/dlgzphone.h"

#include <QPushButton>

DlgZphone::DlgZphone() : QDialog(nullptr, Qt::WindowFlags())
{
    setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setupUi(this);
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Annulla"));
}

DlgZphone::~DlgZphone() = default;
