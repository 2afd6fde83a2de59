#include "wdgadddynamicoperator.h"

#include "directory/menutext.h"

#include <QLabel>

wdgAddDynamicOperator::wdgAddDynamicOperator(int queueId, QWidget *parent) : QWidget(parent), m_queueId(queueId)
{
    setupUi(this);
    // A drop-down list is named by its value on this desktop: a screen
    // reader hears what it is for from the label that has it as buddy. The
    // cell shows none, so this one is kept unseen.
    m_listLabel = new QLabel(this);
    m_listLabel->setBuddy(cbExten);
    m_listLabel->hide();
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

void wdgAddDynamicOperator::describeQueue(const QString &queueName)
{
    pbAdd->setAccessibleDescription(tr("Alla coda \"%1\"").arg(queueName));
    // A label with a buddy takes "&" as the mark of its key.
    m_listLabel->setText(tr("Operatore da aggiungere alla coda \"%1\"").arg(MenuText::literal(queueName)));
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
