// The window's microphone and speaker controls in softphone mode against the
// real engine's device levels (the engine's scale is 0 to 64 for the
// sliders' 0 to 100).
#include "softphonewindow.h"

#include <QImage>
#include <QPixmap>

// Drives one logged-in window through its volume sliders and mute labels, then reads back the
// device level, the window's own level, the mute flag and the label's picture. The window is
// started and logged in once and lives through the whole run, so state left by one function
// reaches the next; init() clears it by unmuting and moving both sliders to 50. Expected device
// levels are the slider value times 64/100, rounded to the nearest whole number.
class TestSoftphoneWindowAudio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void slidersSetTheDeviceLevels_data();
    void slidersSetTheDeviceLevels();
    void speakerMuteAndUnmute();
    void speakerMutedAtZeroStaysOff();
    void microphoneMuteEndsWhenTheSliderMoves();
    void systemSpeakerVolumeMovesTheSlider();
    void deviceChangeAppliesTheSliders();

private:
    ZPEngine *engine() const { return m_window.access().engine(); }
    // The device id is asked for at each call, so the level read after a device change is that of
    // the device then in use.
    int micDeviceLevel() const { return engine()->engine()->getDeviceVolumeLevel(engine()->micDeviceId()); }
    int speakerDeviceLevel() const { return engine()->engine()->getDeviceVolumeLevel(engine()->speakerDeviceId()); }
    QSlider *slider(const char *name) const { return m_window.access().widget<QSlider>(name); }
    ZPClickableLabel *label(const char *name) const { return m_window.access().widget<ZPClickableLabel>(name); }
    // Compares pixels through QImage, since QPixmap has no equality operator.
    static bool shows(const QLabel *label, const char *picture)
    {
        return label->pixmap(Qt::ReturnByValue).toImage() == QPixmap(QLatin1String(picture)).toImage();
    }

    SoftphoneWindow m_window;
};

void TestSoftphoneWindowAudio::initTestCase()
{
    QVERIFY2(m_window.startPeers(), qPrintable(m_window.reason()));
    // The two stored volumes differ, so a swap of microphone and speaker would show: 40 gives
    // 25.6, so 26, and 60 gives 38.4, so 38.
    QVERIFY2(m_window.login("micVol=40\nspkVol=60\n"), qPrintable(m_window.reason()));
    QVERIFY(engine()->isStarted());
    QCOMPARE(slider("hsldInputAudio")->maximum(), 100);
    QCOMPARE(slider("hsldOutputAudio")->maximum(), 100);
    QCOMPARE(micDeviceLevel(), 26);
    QCOMPARE(speakerDeviceLevel(), 38);
}

void TestSoftphoneWindowAudio::cleanupTestCase()
{
    m_window.gui.reset();
}

// Every function starts unmuted at 50 on both sliders.
void TestSoftphoneWindowAudio::init()
{
    // A click toggles, so it is made only when muted. The unmute comes before the sliders are set
    // because it brings back the level from before the mute, which would otherwise replace the 50.
    if (m_window.access().micMuted())
        QTest::mouseClick(label("lblInputAudio"), Qt::LeftButton);
    if (m_window.access().spkMuted())
        QTest::mouseClick(label("lblOutputAudio"), Qt::LeftButton);
    slider("hsldInputAudio")->setValue(50);
    slider("hsldOutputAudio")->setValue(50);
    QVERIFY(!m_window.access().micMuted());
    QVERIFY(!m_window.access().spkMuted());
}

void TestSoftphoneWindowAudio::slidersSetTheDeviceLevels_data()
{
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("deviceLevel");
    // No row uses 50: QSlider signals only a changed value, and init() has left both sliders
    // there.
    QTest::newRow("microphone off") << true << 0 << 0;
    QTest::newRow("microphone 30") << true << 30 << 19;
    QTest::newRow("microphone full") << true << 100 << 64;
    QTest::newRow("speaker off") << false << 0 << 0;
    QTest::newRow("speaker 55") << false << 55 << 35;
    QTest::newRow("speaker full") << false << 100 << 64;
}

void TestSoftphoneWindowAudio::slidersSetTheDeviceLevels()
{
    QFETCH(bool, microphone);
    QFETCH(int, value);
    QFETCH(int, deviceLevel);
    // The checks that follow do not wait, so the device level must be set by the time setValue()
    // returns.
    slider(microphone ? "hsldInputAudio" : "hsldOutputAudio")->setValue(value);
    QCOMPARE(microphone ? micDeviceLevel() : speakerDeviceLevel(), deviceLevel);
    QCOMPARE(microphone ? m_window.access().micLevel() : m_window.access().spkLevel(), value);
    // A level of 0 from the slider is no mute.
    QVERIFY(!m_window.access().micMuted() && !m_window.access().spkMuted());
    QVERIFY(shows(label("lblInputAudio"), ":/images/InputAudio.png"));
    QVERIFY(shows(label("lblOutputAudio"), ":/images/OutputAudio.png"));
}

void TestSoftphoneWindowAudio::speakerMuteAndUnmute()
{
    // 60 and not init()'s 50, so that the level restored later can only be the one from before the
    // mute.
    slider("hsldOutputAudio")->setValue(60);
    QTest::mouseClick(label("lblOutputAudio"), Qt::LeftButton);
    QVERIFY(m_window.access().spkMuted());
    // Muting moves the slider to 0 itself, and that move must not count as the user's and end the
    // mute.
    QCOMPARE(slider("hsldOutputAudio")->value(), 0);
    QCOMPARE(speakerDeviceLevel(), 0);
    QCOMPARE(m_window.access().spkLevel(), 0);
    QVERIFY(shows(label("lblOutputAudio"), ":/images/OutputAudioOff.png"));
    // The microphone is not touched.
    QCOMPARE(micDeviceLevel(), 32);

    // Slider and spkLevel() both read 0 by now, so the 60 has to come from a level remembered
    // apart from them.
    QTest::mouseClick(label("lblOutputAudio"), Qt::LeftButton);
    QVERIFY(!m_window.access().spkMuted());
    QCOMPARE(slider("hsldOutputAudio")->value(), 60);
    QCOMPARE(speakerDeviceLevel(), 38);
    QCOMPARE(m_window.access().spkLevel(), 60);
    QVERIFY(shows(label("lblOutputAudio"), ":/images/OutputAudio.png"));
}

void TestSoftphoneWindowAudio::speakerMutedAtZeroStaysOff()
{
    slider("hsldOutputAudio")->setValue(0);
    QTest::mouseClick(label("lblOutputAudio"), Qt::LeftButton);
    QVERIFY(shows(label("lblOutputAudio"), ":/images/OutputAudioOff.png"));
    QTest::mouseClick(label("lblOutputAudio"), Qt::LeftButton);
    QVERIFY(!m_window.access().spkMuted());
    QCOMPARE(slider("hsldOutputAudio")->value(), 0);
    QCOMPARE(speakerDeviceLevel(), 0);
    // Here the flag says unmuted while the picture stays off, because the restored level is 0.
    // Moving the slider to 0 without a mute keeps the normal picture, as the "speaker off" row
    // checks.
    QVERIFY(shows(label("lblOutputAudio"), ":/images/OutputAudioOff.png"));
}

void TestSoftphoneWindowAudio::microphoneMuteEndsWhenTheSliderMoves()
{
    QTest::mouseClick(label("lblInputAudio"), Qt::LeftButton);
    QVERIFY(m_window.access().micMuted());
    QCOMPARE(slider("hsldInputAudio")->value(), 0);
    QCOMPARE(micDeviceLevel(), 0);
    QVERIFY(shows(label("lblInputAudio"), ":/images/InputAudioOff.png"));

    // Without a click on the label, the new value counts and the 50 from before the mute is
    // dropped: 30 gives 19.2, so 19.
    slider("hsldInputAudio")->setValue(30);
    QVERIFY(!m_window.access().micMuted());
    QCOMPARE(micDeviceLevel(), 19);
    QCOMPARE(m_window.access().micLevel(), 30);
    QVERIFY(shows(label("lblInputAudio"), ":/images/InputAudio.png"));
}

void TestSoftphoneWindowAudio::systemSpeakerVolumeMovesTheSlider()
{
    // The fraction is cut, not rounded, to a slider step: 0.555 gives 55, where rounding would
    // give 56 and a device level of 36.
    m_window.gui->updateOutputDevVolume(0.555);
    QCOMPARE(slider("hsldOutputAudio")->value(), 55);
    QCOMPARE(speakerDeviceLevel(), 35);
    QCOMPARE(m_window.access().spkLevel(), 55);
}

// A new device choice in the settings: the engine sets its devices up again
// and gets the sliders' levels.
void TestSoftphoneWindowAudio::deviceChangeAppliesTheSliders()
{
    slider("hsldInputAudio")->setValue(30);
    slider("hsldOutputAudio")->setValue(70);
    // Set past the window, so the sliders stay at 30 and 70. Levels of 19 and 45 afterwards can
    // then come only from onAudioDevicesChange() writing the sliders' values again.
    engine()->engine()->setDeviceVolumeLevel(engine()->micDeviceId(), 90);
    engine()->engine()->setDeviceVolumeLevel(engine()->speakerDeviceId(), 10);
    m_window.gui->onAudioDevicesChange();
    QCOMPARE(micDeviceLevel(), 19);
    QCOMPARE(speakerDeviceLevel(), 45);
    QCOMPARE(slider("hsldInputAudio")->value(), 30);
    QCOMPARE(slider("hsldOutputAudio")->value(), 70);
}

// The Q_OBJECT class is declared in a .cpp file, so moc's output is included after it.
SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneWindowAudio)
#include "tst_softphonewindow_audio.moc"
