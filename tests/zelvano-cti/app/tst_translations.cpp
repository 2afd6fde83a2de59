/*
 * Compares the translation sources with what the program loads. readSource() turns a .ts file into
 * a list of messages; one test looks each of them up in the compiled .qm resource, another reads a
 * copy again after lupdate has gone over it. The rows "english" and "spanish" drive both. The
 * resource is registered once in initTestCase(), before the first translator loads from it.
 */
#include <QTest>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
        // The type is the raw attribute of the translation element, empty for a finished message.
        QString context, source, comment, translation, type;
        bool finished = true;
    };

    // Gives an empty list when the file cannot be opened, and the messages read so far when the
    // XML breaks off, since atEnd() is also true after an error.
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
            // The name element stands before the messages of its context, so the value is kept for
            // every message until the next name.
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                // Starts from an empty record, or a message without a comment would inherit the
                // one before it.
                current = Message();
                current.context = context;
            } else if (xml.name() == QLatin1String("source")) {
                current.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("comment")) {
                current.comment = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // The attributes are read first: readElementText() moves the reader on to the end
                // tag, where they are no longer available.
                current.type = xml.attributes().value(QLatin1String("type")).toString();
                current.finished = current.type.isEmpty();
                current.translation = xml.readElementText();
                // The translation follows source and comment inside a message, so the record is
                // complete here.
                messages.append(current);
            }
        }
        return messages;
    }

private slots:
    // A resource linked in from a static library is registered only when asked for by name.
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
        // Without this an unreadable source file would give an empty list, and the loop below
        // would pass having compared nothing.
        QVERIFY(messages.size() > 50);
        for (const Message &m : messages) {
            const QString where = m.context + QStringLiteral(": ") + m.source;
            QVERIFY2(m.finished && !m.translation.isEmpty(), qPrintable(where));
            // The comment takes part in the lookup, so two messages with the same source text can
            // have different translations; null stands for a message without one.
            QCOMPARE(translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(),
                                          m.comment.isEmpty() ? nullptr : m.comment.toUtf8().constData()),
                     m.translation);
        }
    }

    // Every text the program and the CTI library pass to tr() has its
    // message: lupdate, run over the sources on a copy of the file, marks a
    // text without one as unfinished. A missing message shows the Italian
    // text in an English or Spanish window. (Texts it cannot see, looked up
    // under a context of their own, it marks vanished: those stay.)
    void everyShownTextHasAMessage_data() { everyMessageIsTranslated_data(); }

    void everyShownTextHasAMessage()
    {
        QFETCH(QString, name);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString copy = work.filePath(name + QStringLiteral(".ts"));
        QVERIFY(QFile::copy(QStringLiteral(ZELVANO_TRANSLATIONS_DIR "/%1.ts").arg(name), copy));
        // The copy takes over the permissions of the source, which may be read-only, while lupdate
        // has to write into it.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(ZELVANO_LUPDATE),
                      {QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral(ZELVANO_SOURCE_DIR "/zelvano-cti"), QStringLiteral(ZELVANO_SOURCE_DIR "/clientlib"),
                       QStringLiteral("-ts"), copy});
        QVERIFY(lupdate.waitForFinished(60000));
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAll().constData());
        QStringList missing;
        // The type is compared, not the finished flag, because that flag is also false for the
        // vanished messages, which are allowed to stay.
        for (const Message &m : readSource(copy))
            if (m.type == QLatin1String("unfinished"))
                missing << m.context + QStringLiteral(": ") + m.source;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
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
        // The key is the Italian source text together with its context; either one spelt
        // differently would find nothing.
        QCOMPARE(translator.translate("ZSettingsDialog", "Impostazioni"), expected);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
