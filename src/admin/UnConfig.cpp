/*
 * Builds the general settings window and carries its values between the controls and
 * GeneralSettings. The constructor lays the groups out; load fills the controls from the database,
 * and fieldValues gathers them back for both validate and store, so what is checked is what gets
 * saved. After a save the notifier is told first and the certificate label is read second. The
 * list of void reasons is a window of its own, opened from here and independent of load and store.
 */
#include "admin/UnConfig.h"

#include "admin/GeneralSettings.h"
#include "admin/UnVoidReasons.h"
#include "data/ChangeNotifier.h"
#include "phones/PhoneCertificate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpressionValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Builds the controls without stored values; load brings those in. A group box is created before
// the controls that take it as parent, and the layout at the end sets the order in which the
// groups appear.
TFrConfig::TFrConfig(Database &db, Messages &messages, ChangeNotifier &notifier, QString certificateFolder,
                     QWidget *parent)
    : SettingsEditor(db, messages, parent), m_notifier(notifier), m_certificateFolder(std::move(certificateFolder))
{
    setObjectName(u"FrConfig"_s);
    setWindowTitle(u"Configuración general"_s);
    PnTop->setObjectName(u"Panel1"_s);
    resize(640, 660);

    QWidget *panel = fieldsPanel();
    RgOptionOpeningAccount = new QGroupBox(u"Opción al abrir cuenta..."_s, panel);
    RgOptionOpeningAccount->setObjectName(u"RgOptionOpeningAccount"_s);
    m_options = new QButtonGroup(RgOptionOpeningAccount);
    auto *options = new QVBoxLayout(RgOptionOpeningAccount);
    const QString items[] = {
        u"En cualquier mesa aunque otro usuario tenga cuenta en ella"_s,
        u"En cualquier mesa que tenga cuenta de él mismo"_s,
        u"Solo en mesas asignadas en \"Configuración | Mesas\""_s,
    };
    // The button's id is its position in items and also the number stored as optionOpeningAccount,
    // so reordering the texts would change the meaning of settings already saved. RgOptionItems
    // keeps the same order for firstField.
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(items[i], RgOptionOpeningAccount);
        item->setObjectName(u"RgOptionOpeningAccount%1"_s.arg(i));
        m_options->addButton(item, i);
        options->addWidget(item);
        RgOptionItems.append(item);
    }
    CbDefaultService = new QComboBox(RgOptionOpeningAccount);
    CbDefaultService->setObjectName(u"CbDefaultService"_s);
    auto *service = new QFormLayout;
    service->addRow(u"Servicio de una cuenta nueva"_s, CbDefaultService);
    options->addLayout(service);

    GbShowButtons = new QGroupBox(u"Mostrar para cualquier usuario"_s, panel);
    GbShowButtons->setObjectName(u"GbShowButtons"_s);
    // Reads GbShowButtons when called, so the group must exist before the first box is made.
    const auto box = [this](const QString &name, const QString &caption) {
        auto *check = new QCheckBox(caption, GbShowButtons);
        check->setObjectName(name);
        return check;
    };
    ChkIsShowButtonCancelAccount = box(u"ChkIsShowButtonCancelAccount"_s, u"Botón [Cancelar] cuenta abierta"_s);
    ChkIsShowButtonEditItem = box(u"ChkIsShowButtonEditItem"_s, u"Botón [Modificar] artículo de una cuenta abierta"_s);
    ChkIsShowButtonRemoveItem = box(u"ChkIsShowButtonRemoveItem"_s, u"Botón [Quitar] artículo de una cuenta abierta"_s);
    auto *checks = new QVBoxLayout(GbShowButtons);
    checks->addWidget(ChkIsShowButtonCancelAccount);
    checks->addWidget(ChkIsShowButtonEditItem);
    checks->addWidget(ChkIsShowButtonRemoveItem);

    GbOneTapAdd = new QGroupBox(u"Agregar con un toque"_s, panel);
    GbOneTapAdd->setObjectName(u"GbOneTapAdd"_s);
    CbOneTapAdd = new QComboBox(GbOneTapAdd);
    CbOneTapAdd->setObjectName(u"CbOneTapAdd"_s);
    // The position is the value stored as oneTapAdd: 0, 1 or 2, in this order.
    CbOneTapAdd->addItems({u"En ningún equipo: pedir cantidad y precio"_s, u"En los equipos táctiles"_s,
                           u"En todos los equipos"_s});
    auto *oneTap = new QHBoxLayout(GbOneTapAdd);
    oneTap->addWidget(CbOneTapAdd, 1);

    GbVoidReasons = new QGroupBox(u"Motivos"_s, panel);
    GbVoidReasons->setObjectName(u"GbVoidReasons"_s);
    ChkIsAskVoidReason =
        new QCheckBox(u"Pedir un motivo al quitar un artículo ya enviado o al cancelar una cuenta"_s, GbVoidReasons);
    ChkIsAskVoidReason->setObjectName(u"ChkIsAskVoidReason"_s);
    BtnVoidReasons = new QPushButton(u"Motivos..."_s, GbVoidReasons);
    BtnVoidReasons->setObjectName(u"BtnVoidReasons"_s);
    // Qt makes a push button in a dialog auto-default, and Enter could then open the list of
    // reasons; this turns it off.
    BtnVoidReasons->setAutoDefault(false);
    auto *reasons = new QHBoxLayout(GbVoidReasons);
    reasons->addWidget(ChkIsAskVoidReason, 1);
    reasons->addWidget(BtnVoidReasons);
    connect(BtnVoidReasons, &QPushButton::clicked, this, &TFrConfig::BtnVoidReasonsClick);

    GbPhones = new QGroupBox(u"Teléfonos de los meseros"_s, panel);
    GbPhones->setObjectName(u"GbPhones"_s);
    ChkIsPhoneServerOn = new QCheckBox(u"Atender a los teléfonos desde la estación servidor"_s, GbPhones);
    ChkIsPhoneServerOn->setObjectName(u"ChkIsPhoneServerOn"_s);
    EdPhoneServerAddress = new QLineEdit(GbPhones);
    EdPhoneServerAddress->setObjectName(u"EdPhoneServerAddress"_s);
    EdPhoneServerAddress->setMaxLength(64);
    EdPhoneServerAddress->setPlaceholderText(u"p. ej. 192.168.1.10"_s);
    // an address of IPv4 or IPv6: digits, hexadecimal letters, dots and colons
    EdPhoneServerAddress->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9A-Fa-f.:]*"_s), EdPhoneServerAddress));
    EdPhoneServerPort = new QSpinBox(GbPhones);
    EdPhoneServerPort->setObjectName(u"EdPhoneServerPort"_s);
    // Keeps 0 out, so a port read from the spin box lies between 1 and 65535.
    EdPhoneServerPort->setRange(1, 65535);
    auto *phones = new QFormLayout(GbPhones);
    phones->addRow(ChkIsPhoneServerOn);
    phones->addRow(u"Dirección de la red"_s, EdPhoneServerAddress);
    phones->addRow(u"Puerto"_s, EdPhoneServerPort);
    LbPhoneCertificate = new QLabel(GbPhones);
    LbPhoneCertificate->setObjectName(u"LbPhoneCertificate"_s);
    LbPhoneCertificate->setTextInteractionFlags(Qt::TextSelectableByMouse);
    phones->addRow(LbPhoneCertificate);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RgOptionOpeningAccount);
    layout->addWidget(GbShowButtons);
    layout->addWidget(GbOneTapAdd);
    layout->addWidget(GbVoidReasons);
    layout->addWidget(GbPhones);
    layout->addStretch();
}

void TFrConfig::BtnVoidReasonsClick()
{
    // Created at the first click and used again afterwards; this window is its parent and destroys
    // it. The QPointer turns null should the editor be destroyed earlier, and the next click then
    // makes a new one.
    if (!m_voidReasons)
        m_voidReasons = new TFrVoidReasons(db(), messages(), this);
    m_voidReasons->exec();
}

void TFrConfig::setFieldsEnabled(bool enabled)
{
    // The base gets true in both cases, because a widget under a disabled parent cannot be enabled
    // and BtnVoidReasons must stay usable. The settings are then switched one by one; in
    // GbVoidReasons only the check box is, since disabling the group would take the button with
    // it.
    SettingsEditor::setFieldsEnabled(true);
    for (QWidget *setting : {static_cast<QWidget *>(RgOptionOpeningAccount), static_cast<QWidget *>(GbShowButtons),
                             static_cast<QWidget *>(GbOneTapAdd),
                             static_cast<QWidget *>(ChkIsAskVoidReason), static_cast<QWidget *>(GbPhones)})
        setting->setEnabled(enabled);
}

int TFrConfig::optionIndex() const
{
    return m_options->checkedId();
}

void TFrConfig::setOptionIndex(int index)
{
    if (QAbstractButton *item = m_options->button(index)) {
        item->setChecked(true);
        return;
    }
    // a value no item stands for: none is chosen
    m_options->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for this loop and restored after it. With index 7, button(7) is null, the three items are
    // unchecked and optionIndex gives -1.
    for (QAbstractButton *item : m_options->buttons())
        item->setChecked(false);
    m_options->setExclusive(true);
}

void TFrConfig::load()
{
    const std::optional<GeneralSettings::Values> values = GeneralSettings::load(db());
    if (!values)
        return; // the box was shown; the controls keep what they showed
    setOptionIndex(values->optionOpeningAccount);
    // The services are read afresh at each load, so the old entries go first. An entry carries the
    // service's id as data, and 0 stands for no choice.
    CbDefaultService->clear();
    CbDefaultService->addItem(u"(El primero de la lista)"_s, 0);
    for (const auto &[id, description] : GeneralSettings::services(db()))
        CbDefaultService->addItem(description, id);
    // findData gives -1 for a service no longer in the list, and max turns that into entry 0.
    // Without it the box would show no entry.
    CbDefaultService->setCurrentIndex(std::max(0, CbDefaultService->findData(values->idDefaultService)));
    ChkIsShowButtonCancelAccount->setChecked(values->showButtons.isShowButtonCancelAccount);
    ChkIsShowButtonEditItem->setChecked(values->showButtons.isShowButtonEditItem);
    ChkIsShowButtonRemoveItem->setChecked(values->showButtons.isShowButtonRemoveItem);
    ChkIsAskVoidReason->setChecked(values->isAskVoidReason);
    // A stored number outside the three entries is brought to the nearest one: 5 selects entry 2,
    // -1 selects entry 0.
    CbOneTapAdd->setCurrentIndex(std::clamp(values->oneTapAdd, 0, 2));
    ChkIsPhoneServerOn->setChecked(values->isPhoneServerOn);
    EdPhoneServerAddress->setText(values->phoneServerAddress);
    // The spin box keeps the value within its range, so a stored 0 appears as 1.
    EdPhoneServerPort->setValue(values->phoneServerPort);
    showCertificate();
}

// The fingerprint each phone compares with what its browser shows before
// trusting the certificate; only the server station has one.
void TFrConfig::showCertificate()
{
    // Without a folder the lookup is skipped. That case and a folder that yields no fingerprint
    // end in the same explanatory text.
    const std::optional<QString> fingerprint =
        m_certificateFolder.isEmpty() ? std::nullopt : PhoneCertificate::fingerprint(m_certificateFolder);
    if (!fingerprint) {
        LbPhoneCertificate->setText(u"La estación servidor hace su certificado al empezar a atender a los teléfonos;\n"
                                    u"su huella se ve aquí, en esa estación."_s);
        return;
    }
    // two lines of 16 pairs, to fit the window
    constexpr qsizetype kLine = 16 * 3; // "AB:" each
    // Thirty-two pairs joined by colons make 95 characters. With kLine at 48, left(47) takes the
    // first 16 pairs without the colon after them, and mid(48) starts at pair 17, so the line
    // break takes the place of the colon at position 47.
    LbPhoneCertificate->setText(
        u"Huella SHA-256 del certificado (compárala en cada teléfono antes\nde aceptarlo):\n"_s +
        fingerprint->left(kLine - 1) + u'\n' + fingerprint->mid(kLine));
}

GeneralSettings::Values TFrConfig::fieldValues() const
{
    GeneralSettings::Values values;
    values.optionOpeningAccount = optionIndex();
    // The braces initialise by position, so this order must follow the members of showButtons.
    values.showButtons = {ChkIsShowButtonCancelAccount->isChecked(), ChkIsShowButtonEditItem->isChecked(),
                          ChkIsShowButtonRemoveItem->isChecked()};
    values.isAskVoidReason = ChkIsAskVoidReason->isChecked();
    values.oneTapAdd = CbOneTapAdd->currentIndex();
    values.isPhoneServerOn = ChkIsPhoneServerOn->isChecked();
    values.phoneServerAddress = EdPhoneServerAddress->text().trimmed();
    values.phoneServerPort = EdPhoneServerPort->value();
    // A box without entries has no data and gives 0, the same as the entry for no chosen service.
    values.idDefaultService = CbDefaultService->currentData().toInt();
    return values;
}

std::optional<EditorDialog::Refusal> TFrConfig::validate()
{
    // The field's validator only limits which characters can be typed; whether the address and
    // port will do is decided here. The focus goes to the address whatever the reason.
    const QString why = GeneralSettings::checkPhoneServer(fieldValues());
    if (!why.isEmpty())
        return Refusal{why, EdPhoneServerAddress};
    return std::nullopt;
}

bool TFrConfig::store()
{
    // When the save fails no signal goes out and the label keeps its text.
    if (!GeneralSettings::save(db(), fieldValues()))
        return false;
    // the server station serves the phones as now stored
    emit m_notifier.generalSettingsChanged();
    // Read only after the signal, since a slot connected directly has finished by then and the
    // folder may hold a new certificate.
    showCertificate(); // made or made again for a new address
    return true;
}

QWidget *TFrConfig::firstField() const
{
    // The focus goes to the chosen item. When none is chosen the index is -1, which at() does not
    // accept, so the first item stands in.
    const int index = optionIndex();
    return index >= 0 ? RgOptionItems.at(index) : RgOptionItems.first();
}
