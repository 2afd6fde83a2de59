#pragma once

#include "ui_dlgzphone.h"

#include <QDialog>

// Asks for the number that calls are forwarded to.
class DlgZphone : public QDialog, private Ui::dlgZphone
{
    Q_OBJECT

public:
    DlgZphone();
    ~DlgZphone() override;

    // The number field; the main window gives it its validator and reads it.
    QLineEdit *numberEdit() const { return edtTxt; }
};
