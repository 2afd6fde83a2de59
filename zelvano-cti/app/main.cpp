#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvano CTI"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Zelvano CTI"));
    auto *label = new QLabel(QObject::tr("Zelvano CTI"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(420, 640);
    window.show();
    return app.exec();
}
