#include "wdgadddynamicoperator.h"

wdgAddDynamicOperator::wdgAddDynamicOperator(int queueId, QWidget *parent) : QWidget(parent), m_queueId(queueId)
{
    setupUi(this);
    connect(pbAdd, SIGNAL(clicked()), this, SLOT(onAddOperatorRequested()));
    cbExten->clear();
}

void wdgAddDynamicOperator::addExtension(QString name, int exten)
{
    cbExten->addItem(extensionText(name, exten), exten);
}

QString wdgAddDynamicOperator::extensionText(const QString &name, int exten)
{
    return name + QLatin1String(" (") + QString::number(exten) + QLatin1Char(')');
}

void wdgAddDynamicOperator::setExtensionModel(QAbstractItemModel *model)
{
    cbExten->setModel(model);
    if (cbExten->count() > 0)
        cbExten->setCurrentIndex(0);
}

void wdgAddDynamicOperator::clearExtensions()
{
    cbExten->clear();
}

void wdgAddDynamicOperator::onAddOperatorRequested()
{
    // With nothing to choose from, the request would add extension 0.
    if (cbExten->currentIndex() < 0)
        return;
    emit sigAddOperatorRequested(m_queueId, cbExten->currentData().toInt());
}
