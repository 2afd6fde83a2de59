#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// The texts of every tray balloon shown while it lives, caught as each
// appears: on a slow build a balloon can come and go again (its own timer)
// before a test looks at the screen. Needs a real system tray (TrayDisplay).
class BalloonRecorder : public QObject
{
public:
    BalloonRecorder() { qApp->installEventFilter(this); }
    ~BalloonRecorder() override { qApp->removeEventFilter(this); }
    // The text (under the title) of each balloon shown, in order.
    QStringList shown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && qstrcmp(watched->metaObject()->className(), "QBalloonTip") == 0) {
            QStringList texts;
            const QList<QLabel *> labels = watched->findChildren<QLabel *>();
            for (const QLabel *label : labels) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
            m_shown << texts.value(1);
        }
        return false;
    }

private:
    QStringList m_shown;
};
