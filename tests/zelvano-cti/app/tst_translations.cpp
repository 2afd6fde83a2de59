#include <QTest>

#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

// The English and Spanish translations embedded in the program: every
// message of the translation sources is in the compiled resource, finished.
class TestTranslations : public QObject
{
    Q_OBJECT

private:
    struct Message
    {
        QString context, source, comment, translation;
        bool finished = true;
    };

    static QList<Message> readSource(const QString &path)
    {
        QList<Message> messages;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return messages;
        QXmlStreamReader xml(&file);
        QString context;
        Message current;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                current = Message();
                current.context = context;
            } else if (xml.name() == QLatin1String("source")) {
                current.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("comment")) {
                current.comment = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                current.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
                current.translation = xml.readElementText();
                messages.append(current);
            }
        }
        return messages;
    }

private slots:
    void initTestCase() { Q_INIT_RESOURCE(translations); }

    void everyMessageIsTranslated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << QStringLiteral("english");
        QTest::newRow("spanish") << QStringLiteral("spanish");
    }

    void everyMessageIsTranslated()
    {
        QFETCH(QString, name);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(name)));

        const QList<Message> messages =
            readSource(QStringLiteral(ZELVANO_TRANSLATIONS_DIR "/%1.ts").arg(name));
        QVERIFY(messages.size() > 50);
        for (const Message &m : messages) {
            const QString where = m.context + QStringLiteral(": ") + m.source;
            QVERIFY2(m.finished && !m.translation.isEmpty(), qPrintable(where));
            QCOMPARE(translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(),
                                          m.comment.isEmpty() ? nullptr : m.comment.toUtf8().constData()),
                     m.translation);
        }
    }

    void settingsTitle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english") << ":/languages/english.qm" << "Settings";
        QTest::newRow("spanish") << ":/languages/spanish.qm" << QStringLiteral("Configuración");
    }

    void settingsTitle()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QTranslator translator;
        QVERIFY(translator.load(file));
        QCOMPARE(translator.translate("ZSettingsDialog", "Impostazioni"), expected);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
