#ifndef WDGADDDYNAMICOPERATOR_H
#define WDGADDDYNAMICOPERATOR_H

#include "ui_wdgadddynamicoperator.h"

#include <QWidget>

// The operator table's last row, one per queue column: a list of the
// directory's extensions and a button that asks to add the chosen one to the
// queue as a dynamic member.
class wdgAddDynamicOperator : public QWidget, private Ui::wdgAddDynamicOperator
{
    Q_OBJECT

public:
    wdgAddDynamicOperator(int queueId, QWidget *parent = nullptr);

    void addExtension(QString name, int exten);
    void clearExtensions();

signals:
    void sigAddOperatorRequested(int queueId, int extenNum);

public slots:
    // Asks for the chosen extension; with an empty list that is 0.
    void onAddOperatorRequested();

private:
    int m_queueId;
};

#endif // WDGADDDYNAMICOPERATOR_H
