#include "mainwindow/dlgzphone.h"

#include "settings/titleroom.h"

#include <QPushButton>

DlgZphone::DlgZphone() : QDialog(nullptr, Qt::WindowFlags())
{
    setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setupUi(this);
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Annulla"));
    // As wide as its title needs, its buttons whole: at a fixed 300 px the
    // window manager cut the title ("Inserire il num…di redirezione") and
    // the buttons' room cut "Annulla".
    TitleRoom::fit(this);
}

DlgZphone::~DlgZphone() = default;
