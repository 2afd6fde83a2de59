#pragma once

#include <QByteArray>
#include <QDialog>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

#include "settings/automaticaction.h"

class PhoneApi;
class QSettings;
class QStandardItemModel;
class QTreeView;
class ZAudioDeviceProvider;
struct ZctiSettingsFile;

namespace Ui {
class ZSettingsDialog;
}

// The settings window of the program and, at the same time, the in-memory
// store of every user setting. The store keeps two copies of most values:
// the stored copy (what the file or the form last said) and the effective
// copy (what the running program uses, returned by the accessors).
class ZSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Item data role of the actions table that keeps the event and type
    // numbers of columns 0 and 1.
    enum { ActionValueRole = 1001 };

    // user, password and address come from the command line; when not
    // empty they override the stored values for this run and are never saved.
    ZSettingsDialog(const QString &user, const QString &password, const QString &address,
                    QWidget *parent = nullptr);
    ~ZSettingsDialog() override;

    int exec() override;
    void reject() override;

    // Connection data (command-line values win when given).
    QString getUsername() const;
    QString getAddress() const;
    QString passwordMd5() const;

    int getApplicationMode() const;
    int getLanguage() const;

    // Main window geometry and view options.
    QPoint getWindowPos() const;
    void setWindowPos(int x, int y);
    void setWindowSize(int width, int height);
    // The size the window had at the last quit (0 x 0 when none is stored).
    QSize getWindowSize() const;
    bool isSlimMode() const;
    void setSlimMode(bool on);
    bool isKeypadVisible() const;
    void setKeypadVisible(bool on);
    bool isFuncButtonsVisible() const;
    void setFuncButtonsVisible(bool on);
    void setVisuallyImpaired(bool on);

    // Services.
    bool isDropAreaEnabled() const;
    bool isCopyToCallEnabled() const;
    bool isPopupEnabled() const;
    bool isActionsForExtensionsEnabled() const;
    bool isOutboundActionsEnabled() const;
    bool isStartMinimized() const;
    bool isOutlookImportEnabled() const;

    void getVolumes(int *mic, int *spk) const;
    void saveVolumes(int mic, int spk);

    void saveTabStates(const QByteArray &fav, const QByteArray &ext, const QByteArray &cont,
                       const QByteArray &cdr);
    void restoreTabState(QTreeView *view) const;

    bool isFavourite(const QString &key) const;
    void addFavourite(const QString &key);
    void removeFavourite(const QString &key);

    bool hasActionForEvent(int event) const;
    QList<AutomaticAction> getActionsForEvent(int event) const;

    void saveSettings();
    void saveFavourites();
    // What the last reading of the settings file found wrong and replaced
    // by defaults, one text per value: logged by the main window once its
    // log is open.
    QStringList readNotes() const { return m_readNotes; }
    // Writes of the settings file that failed, one text each for the log
    // (the file and what keeps it from being written), in order: the main
    // window logs those made before its log was open, and hears of later
    // ones through sigSettingsNotSaved. The first failure of a run is also
    // told to the user; the values stay in force in memory all the same.
    QStringList writeNotes() const { return m_writeNotes; }

    // Engine settings file and the softphone page. False when the file could
    // not be written (ZSettingsFiles::problemWith tells why): the engine
    // would read an old account or none.
    bool writeEngineSettings(const QString &displayName, const QString &sipUser,
                             const QString &sipPassword, const QString &localIp);
    void setPhoneEngine(ZAudioDeviceProvider *engine, bool useDefaultDevices);

    void setApplicationMode(int mode);
    void setCodecList(const QString &codecsOrder);
    void retranslate();

    // Automatic actions table.
    void setupActionsModel(QStandardItemModel *model);
    void fillActionsTable();
    // Highlights the table's row of that action and shows it in the editor.
    void makeActionCurrent(int row);

    // Desk phone: the phone registered under the user's extension, as the
    // PBX reports it, and the control interface of a phone that can be
    // driven (owned by the dialog; null when there is none).
    void updatePhoneInfo(const QString &extenNum, const QString &clientIp,
                         const QString &userAgent, const QString &phoneIp);
    PhoneApi *getPhoneApi() const;
    void releasePhoneApi();

    // Makes the interface object for a supported phone; the arguments are
    // extension, client address, PBX address, web user, web password,
    // phone address and firmware. The default makes a SnomPhoneApi; an
    // empty factory restores it.
    using PhoneApiFactory = std::function<PhoneApi *(
        const QString &, const QString &, const QString &, const QString &, const QString &,
        const QString &, const QString &)>;
    void setPhoneApiFactory(const PhoneApiFactory &factory);

    // How long releasePhoneApi waits for the phone to answer the reset.
    static constexpr int PhoneReleaseTimeoutMs = 3000;

signals:
    void sigZsettingsChanged();
    void sigDropAreaChanged(bool enabled);
    void sigRestartRequested(bool restart);
    void sigGuiLanguageChanged(int language);
    void sigAudioDeviceChanged();
    void sigIsPhoneApiAvailable(bool available, QString phone, int supported);
    void sigZctiServicesChanged();
    void sigPApiDndStatusChanged(bool enabled);
    void sigPApiConnectedCall(QString remote, qulonglong lineId);
    void sigPApiIncomingCall(QString remote, QString name, qulonglong lineId);
    void sigPApiOutgoingCall(QString remote, QString name, qulonglong lineId);
    void sigPApiDisconnectedCall(qulonglong lineId);
    void sigPApiHoldCall(qulonglong lineId, bool active);
    void sigPApiMissedCall(QString remote, qulonglong lineId);
    void sigPApiHangupRefused(qulonglong lineId);
    void sigPApiAuthFailed();
    // The desk phone stopped answering, or answers again.
    void sigPApiPhoneReachable(bool reachable);
    // A write of the settings file failed: writeNotes() has one text more.
    void sigSettingsNotSaved();

public slots:
    void showPassChars();
    void changeSettings();
    void restoreZctiSettings();
    void restoreZphoneSettings();
    void addPlaceHolder();
    bool checkIpAddressSintax(const QString &text);
    void resetActionsTable();
    void onCancelRequested();
    void onNewActionSelected(const QModelIndex &index);
    void onActionEditRequest();
    void onActionDeleteRequest();
    void onActionAddRequest();
    void onUpdateActionRequest();
    void onPApiAuthFailed();
    void onPApiAuthorized(int supported);

private:
    // One copy of the settings that exist both as stored and as effective
    // values.
    struct Values
    {
        QString address;
        QString user;
        QString password;
        int appMode = 0;
        int language = 0;
        QString spkDevice;
        QString micDevice;
        QString ringDevice;
        QString localIp;
        QString phoneUser;
        QString phonePwd;
        bool dropArea = false;
        bool copyToCall = false;
        bool popup = false;
        bool actionsToExten = false;
        bool outboundActions = false;
    };

    void labelButtonsAndTips();
    void fitToScreen();
    void readSettings();
    void takeStoredValues(const ZctiSettingsFile &file);
    void runFirstRun();
    void applyMainParameters();
    void revertMainParameterFields();
    void rewriteEngineDevices();
    bool deviceChoiceDiffers() const;
    void finishWrite(QSettings &settings, const QString &path) const;
    // Starts a write of zcti.ini with what earlier writes of the process
    // could not store, when there is such.
    void carryUnsaved(QSettings &settings) const;
    // finishWrite for zcti.ini, with the failure noted and, the first time
    // in the run, told; what the file did not take is kept for the rest of
    // the process. False when the file did not take the values.
    bool finishZctiWrite(QSettings &settings);
    void reportUnsavedSettings();
    // Notes and, once a run, tells that zcti.ini is there but cannot be read.
    void reportUnreadableSettings();
    // The cause found for zcti.ini's trouble, or where to look when none was.
    QString settingsFileCauseForUser(const QString &reason) const;
    // Shows the box about zcti.ini, unless one was shown in this run.
    void tellSettingsFileProblemOnce(const QString &title, const QString &text);

    Ui::ZSettingsDialog *m_ui;

    QString m_cmdUser;
    QString m_cmdPassword;
    QString m_cmdAddress;

    QString m_zctiIniPath;
    QString m_orxIniPath;

    Values m_stored;
    Values m_effective;
    bool m_startMinimized = false;
    bool m_outlookImport = false;

    int m_micVol = 45;
    int m_spkVol = 45;
    int m_winX = 200;
    int m_winY = 100;
    int m_winWidth = 508;
    int m_winHeight = 604;
    int m_slimMode = 0;
    int m_keypad = 1;
    int m_funcButtons = 1;
    bool m_visuallyImpaired = false;

    QStringList m_favourites;
    QMap<int, AutomaticAction> m_actionsMap;
    // The actions as zcti.ini holds them, for "Annulla" to go back to.
    QMap<int, AutomaticAction> m_savedActions;
    QStandardItemModel *m_actionsModel = nullptr;
    bool m_actionEditMode = false;
    // The row of the action being changed, -1 when none.
    int m_editedActionRow = -1;

    bool m_firstRun = false;
    QStringList m_readNotes;
    QStringList m_writeNotes;

    // Not owned: the softphone engine wrapper once it is attached.
    ZAudioDeviceProvider *m_phoneEngine = nullptr;

    QString m_phoneIp;
    PhoneApi *m_phoneApiObject = nullptr;
    bool m_oldFirmwareWarned = false;
    int m_phoneApiSupported = 0;
    PhoneApiFactory m_phoneApiFactory;
};
