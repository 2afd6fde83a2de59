#ifndef WDGADDDYNAMICOPERATOR_H
#define WDGADDDYNAMICOPERATOR_H

#include "ui_wdgadddynamicoperator.h"

#include <QWidget>

// The operator table's last row, one per queue column: a list of the
// directory's extensions and a button that asks to add the chosen one to the
// queue as a dynamic member.
class QAbstractItemModel;
class QLabel;

class wdgAddDynamicOperator : public QWidget, private Ui::wdgAddDynamicOperator
{
    Q_OBJECT

public:
    wdgAddDynamicOperator(int queueId, QWidget *parent = nullptr);

    int queueId() const { return m_queueId; }
    void addExtension(QString name, int exten);
    void clearExtensions();
    // Shows the entries of a list made elsewhere (one column, the text as
    // addExtension writes it, the extension in Qt::UserRole): the operator
    // table's add row shares one list among all its queues. The first entry
    // is chosen, as after filling the list one by one.
    void setExtensionModel(QAbstractItemModel *model);
    // The entry's text for an extension: "name (exten)".
    static QString extensionText(const QString &name, int exten);
    // What a screen reader says of the cell beyond its texts: the queue the
    // button adds to and the list chooses for, which the cell does not show
    // (the column's title above it does).
    void describeQueue(const QString &queueName);

signals:
    void sigAddOperatorRequested(int queueId, int extenNum);

public slots:
    // Asks for the chosen extension; with an empty list that is 0.
    void onAddOperatorRequested();

private:
    int m_queueId;
    // The list's label for a screen reader alone (see describeQueue).
    QLabel *m_listLabel;
};

#endif // WDGADDDYNAMICOPERATOR_H
