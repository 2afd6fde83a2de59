// Desk-phone detection: which phone is registered under the user's
// extension, whether it can be driven, and the control interface of a
// phone that can, whose call signals the dialog passes on to the main
// window under its own names.
#include "settings/zsettingsdialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QPointer>
#include <QThread>

#include "devices/snomphoneapi.h"
#include "logger.h"
#include "settings/zmessageboxes.h"
#include "ui_zsettingsdialog.h"

namespace {

// 8.7.3 reads as 8007030: three dotted numbers, a missing or non-numeric
// one counting as 0. Each is held to a million, so that a phone reporting
// an absurd version cannot overflow the sum.
qlonglong firmwareValue(const QString &firmware)
{
    const QStringList parts = firmware.split(QLatin1Char('.'));
    qlonglong v[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const qlonglong n = parts.at(i).toLongLong(&ok, 10);
        v[i] = ok ? qBound(-1000000LL, n, 1000000LL) : 0;
    }
    return ((v[0] * 1000 + v[1]) * 100 + v[2]) * 10;
}

} // namespace

void ZSettingsDialog::setPhoneApiFactory(const PhoneApiFactory &factory)
{
    m_phoneApiFactory = factory;
}

PhoneApi *ZSettingsDialog::getPhoneApi() const
{
    return m_phoneApiObject;
}

void ZSettingsDialog::updatePhoneInfo(const QString &extenNum, const QString &clientIp,
                                      const QString &userAgentIn, const QString &phoneIp)
{
    if (Logger *log = PhoneApi::logger())
        *log << RVNL::TracePriority << QVariant(QString::fromLatin1(Q_FUNC_INFO))
             << QVariant(QStringLiteral("extenNum: ") + extenNum + QStringLiteral("; useragent: ")
                         + userAgentIn + QStringLiteral("; phoneIP:") + phoneIp)
             << RVNL::EndLine;

    const QString userAgent = userAgentIn.isEmpty() ? tr("nessuno") : userAgentIn;
    if (phoneIp == m_phoneIp)
        return;

    if (m_phoneApiObject) {
        // The interface talks to the old address: the main window lets go
        // of it first, then it is released like at the end of a session.
        emit sigIsPhoneApiAvailable(false, m_ui->lblAssociatedphone->text(), 0);
        releasePhoneApi();
    }

    m_phoneIp = phoneIp;
    m_ui->lblAssociatedphone->setText(userAgent);
    m_ui->lblPhoneIP->setText(m_phoneIp);

    if (m_stored.appMode == 0)
        return;

    const QString model = userAgent.section(QLatin1Char('/'), 0, 0);
    const QString upper = userAgent.toUpper();

    if (upper.contains(QLatin1String("SNOM"))) {
        const int slash = userAgent.lastIndexOf(QLatin1Char('/'));
        const QString firmware = slash < 0 ? userAgent : userAgent.mid(slash + 1);
        if (firmwareValue(firmware) >= 8007030) {
            m_phoneApiSupported = 1;
            if (!m_phoneApiObject) {
                const QString pbx = m_ui->txtZAddress->text();
                const QString webUser = m_ui->txtPhoneUsername->text();
                const QString webPassword = m_ui->txtPhonePwd->text();
                m_phoneApiObject = m_phoneApiFactory
                    ? m_phoneApiFactory(extenNum, clientIp, pbx, webUser, webPassword, m_phoneIp,
                                        firmware)
                    : new SnomPhoneApi(extenNum, clientIp, pbx, webUser, webPassword, m_phoneIp,
                                       firmware);
                PhoneApi *api = m_phoneApiObject;
                connect(api, &PhoneApi::sigConnectedCall, this,
                        &ZSettingsDialog::sigPApiConnectedCall);
                connect(api, &PhoneApi::sigDisconnectedCall, this,
                        &ZSettingsDialog::sigPApiDisconnectedCall);
                connect(api, &PhoneApi::sigIncomingCall, this,
                        &ZSettingsDialog::sigPApiIncomingCall);
                connect(api, &PhoneApi::sigOutgoingCall, this,
                        &ZSettingsDialog::sigPApiOutgoingCall);
                connect(api, &PhoneApi::sigDndStatusChanged, this,
                        &ZSettingsDialog::sigPApiDndStatusChanged);
                connect(api, &PhoneApi::sigHoldCall, this, &ZSettingsDialog::sigPApiHoldCall);
                connect(api, &PhoneApi::sigMissedCall, this,
                        &ZSettingsDialog::sigPApiMissedCall);
                connect(api, &PhoneApi::sigPhoneReachable, this,
                        &ZSettingsDialog::sigPApiPhoneReachable);
                connect(api, &PhoneApi::sigHangupRefused, this,
                        &ZSettingsDialog::sigPApiHangupRefused);
                connect(api, &PhoneApi::sigPhonApiAuthError, this,
                        &ZSettingsDialog::onPApiAuthFailed);
                connect(api, &PhoneApi::sigPhoneApiAuthorized, this,
                        &ZSettingsDialog::onPApiAuthorized);
            }
            const auto *snom = qobject_cast<SnomPhoneApi *>(m_phoneApiObject);
            if (snom && snom->isAuthorized())
                emit sigIsPhoneApiAvailable(true, model, m_phoneApiSupported);
            else
                emit sigIsPhoneApiAvailable(false, model, 0);
        } else {
            if (!m_oldFirmwareWarned) {
                ZMessageBoxes::warning(
                    this, QStringLiteral("ZCTI") + tr(" - Versione firmware non compatibile"),
                    tr("Il telefono ") + model
                        + tr(" associato a questa identità ha un firmware la cui versione non "
                             "consente l'uso delle api specifiche.\nE' necessario che il "
                             "telefono abbia una versione firmware superiore o uguale alla "
                             "8.7.3.\n")
                        + tr("Il client funzionerà senza il supporto avanzato del telefono."));
                m_oldFirmwareWarned = true;
            }
            emit sigIsPhoneApiAvailable(false, model, 0);
        }
        return;
    }

    if (upper.contains(QLatin1String("YEALINK")) || upper.contains(QLatin1String("GIGASET")))
        emit sigIsPhoneApiAvailable(false, userAgent, 0);
}

void ZSettingsDialog::onPApiAuthFailed()
{
    emit sigPApiAuthFailed();
    emit sigIsPhoneApiAvailable(false, m_ui->lblAssociatedphone->text(), 0);
}

void ZSettingsDialog::onPApiAuthorized(int supported)
{
    emit sigIsPhoneApiAvailable(true, m_ui->lblAssociatedphone->text(), supported);
}

void ZSettingsDialog::releasePhoneApi()
{
    if (m_phoneApiObject) {
        // Taken out of the member first: the wait below runs other slots,
        // and one of them may release again.
        PhoneApi *api = m_phoneApiObject;
        m_phoneApiObject = nullptr;
        // The same phone reported after the next login must get a new
        // interface: it is looked at again. A phone without one (older
        // firmware, another kind) keeps its address, so that it is not
        // warned about at every login.
        m_phoneIp.clear();

        api->resetActionUrlParameters();
        // Every receiver of the interface's own signals lets go; its
        // destroyed() still reaches whoever watches the object.
        const QMetaObject &meta = PhoneApi::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal)
                QObject::disconnect(api, method, nullptr, QMetaMethod());
        }

        // The phone gets its chance to take the emptied Action URLs; a
        // phone that never answers holds nobody for long.
        QPointer<ZSettingsDialog> self(this);
        QElapsedTimer clock;
        clock.start();
        while (!api->isResetAcknowledged() && clock.elapsed() < PhoneReleaseTimeoutMs) {
            QThread::msleep(1);
            QCoreApplication::processEvents();
        }
        delete api;
        if (!self)
            return;
    }
    m_oldFirmwareWarned = false;
    m_ui->lblPhoneIP->clear();
    m_ui->lblAssociatedphone->clear();
}
