#pragma once

#include "admin/GeneralSettings.h"
#include "admin/SettingsEditor.h"

#include <QPointer>

class ChangeNotifier;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QRadioButton;
class TFrVoidReasons;

// TFrConfig, "Configuración general": on which tables a user may open an
// account, which buttons of the open account every user sees, and whether a
// reason is asked when a sent item is voided or an account cancelled (with
// "Motivos..." beside it, the list of reasons, which keeps its own changes
// whether or not the settings are being modified), and where the server
// station serves the waiters' phones. The program reads them
// where it applies them, so a save counts from their next use.
class TFrConfig final : public SettingsEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrConfig)

public:
    // certificateFolder: where this station keeps the phones' certificate
    // when it is the server station.
    TFrConfig(Database &db, Messages &messages, ChangeNotifier &notifier, QString certificateFolder = {},
              QWidget *parent = nullptr);

    // The chosen item of the opening rule, -1 when none is.
    int optionIndex() const;
    void setOptionIndex(int index);

    QGroupBox *RgOptionOpeningAccount = nullptr;
    QList<QRadioButton *> RgOptionItems; // by index
    QComboBox *CbDefaultService = nullptr; // the service of a new account on a table; first entry: none chosen
    QGroupBox *GbShowButtons = nullptr;
    QCheckBox *ChkIsShowButtonCancelAccount = nullptr;
    QCheckBox *ChkIsShowButtonEditItem = nullptr;
    QCheckBox *ChkIsShowButtonRemoveItem = nullptr;
    QGroupBox *GbOneTapAdd = nullptr;
    QComboBox *CbOneTapAdd = nullptr; // by the setting's value
    QGroupBox *GbVoidReasons = nullptr;
    QCheckBox *ChkIsAskVoidReason = nullptr;
    QPushButton *BtnVoidReasons = nullptr;
    QGroupBox *GbPhones = nullptr;
    QCheckBox *ChkIsPhoneServerOn = nullptr;
    QLineEdit *EdPhoneServerAddress = nullptr;
    QSpinBox *EdPhoneServerPort = nullptr;
    QLabel *LbPhoneCertificate = nullptr; // the certificate's fingerprint, for the phones to check

    // "Motivos...": the reasons' editor.
    void BtnVoidReasonsClick();

protected:
    void load() override;
    bool store() override;
    std::optional<Refusal> validate() override;
    QWidget *firstField() const override;
    // The reasons' button works in every state; the settings only while modifying.
    void setFieldsEnabled(bool enabled) override;

private:
    GeneralSettings::Values fieldValues() const;
    void showCertificate();

    ChangeNotifier &m_notifier;
    QString m_certificateFolder;
    QButtonGroup *m_options = nullptr;
    QPointer<TFrVoidReasons> m_voidReasons;
};
