/*
 * Edits the single record of the business: load() fills the fields from the database, validate()
 * normalises and checks three of them, and store() writes them back. store() takes the texts as
 * they stand, so it relies on validate() having run first. The logo travels apart from the text
 * fields and is handed to the save only when the picture field reports a change. A successful save
 * is announced through the shared notifier.
 */
#include "admin/UnBusinessData.h"

#include "admin/BusinessData.h"
#include "admin/FieldFormats.h"
#include "data/ChangeNotifier.h"
#include "data/Messages.h"
#include "widgets/PictureField.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *textField(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TFrBusinessData::TFrBusinessData(Database &db, Messages &messages, ChangeNotifier &notifier, QWidget *parent)
    : SettingsEditor(db, messages, parent), m_notifier(notifier)
{
    setObjectName(u"FrBusinessData"_s);
    setWindowTitle(u"Datos del negocio"_s);
    PnTop->setObjectName(u"Panel1"_s);
    resize(520, 420);

    QWidget *panel = fieldsPanel();
    EdBusinessName = textField(u"EdBusinessName"_s, BusinessData::kBusinessNameLength, panel);
    EdStreetAndNumber = textField(u"EdStreetAndNumber"_s, BusinessData::kStreetAndNumberLength, panel);
    EdSuburb = textField(u"EdSuburb"_s, BusinessData::kSuburbLength, panel);
    EdCp = textField(u"EdCp"_s, 5, panel); // a Mexican postal code
    // The validator restrains typing only: setText() in load() bypasses it, and a half-typed code
    // is let through, which is why validate() checks the whole text again.
    EdCp->setValidator(new QRegularExpressionValidator(QRegularExpression(FieldFormats::postalCodeTyping()), EdCp));
    EdTown = textField(u"EdTown"_s, BusinessData::kTownLength, panel);
    EdRfc = textField(u"EdRfc"_s, 13, panel); // the longest RFC, a person's
    // Lower case is accepted while typing because validate() turns it into capitals; the * also
    // lets the field be emptied.
    EdRfc->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[A-Za-zÑñ&0-9]*"_s), EdRfc));
    EdPhone = textField(u"EdPhone"_s, BusinessData::kPhoneLength, panel);
    EdPhone->setValidator(new QRegularExpressionValidator(QRegularExpression(FieldFormats::phoneTyping()), EdPhone));

    auto *logoRow = new QWidget(panel);
    // Both callbacks capture this and ask for messages() when they are called, so the picture
    // field needs no knowledge of the dialog. Its delete button is a separate widget, which has to
    // be placed in the row by hand.
    ImgLogo = new PictureField(
        u"ImgLogo"_s, [this] { return this->messages().openPicture(u"Logotipo del negocio"_s); },
        [this](const QString &why) { this->messages().showError(why); }, logoRow);
    auto *logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->addWidget(ImgLogo);
    logoLayout->addWidget(ImgLogo->BtnDelImage, 0, Qt::AlignBottom);
    logoLayout->addStretch();

    auto *fields = new QFormLayout;
    fields->addRow(u"Nombre del negocio"_s, EdBusinessName);
    fields->addRow(u"Calle y número"_s, EdStreetAndNumber);
    fields->addRow(u"Colonia"_s, EdSuburb);
    fields->addRow(u"CP"_s, EdCp);
    fields->addRow(u"Municipio, Estado"_s, EdTown);
    fields->addRow(u"RFC"_s, EdRfc);
    fields->addRow(u"Teléfono"_s, EdPhone);
    fields->addRow(u"Logotipo"_s, logoRow);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addStretch();
}

void TFrBusinessData::load()
{
    const TBusiness business = BusinessData::load(db());
    EdBusinessName->setText(business.businessName);
    EdStreetAndNumber->setText(business.streetAndNumber);
    EdSuburb->setText(business.suburb);
    EdCp->setText(business.cp);
    EdTown->setText(business.town);
    EdRfc->setText(business.rfc);
    EdPhone->setText(business.phone);
    // Setting the picture also marks it as unchanged, so a save straight after loading leaves the
    // stored logo alone.
    ImgLogo->setPicture(business.logo);
}

bool TFrBusinessData::store()
{
    // business.logo is left unfilled on purpose; the picture goes in the optional below. nullopt
    // means "keep the stored logo", while an engaged but empty array means "it was cleared", so
    // the two must not be merged.
    TBusiness business;
    business.businessName = EdBusinessName->text();
    business.streetAndNumber = EdStreetAndNumber->text();
    business.suburb = EdSuburb->text();
    business.cp = EdCp->text();
    business.town = EdTown->text();
    business.rfc = EdRfc->text();
    business.phone = EdPhone->text();
    // the logo is written only when it was chosen or cleared
    const std::optional<QByteArray> logo =
        ImgLogo->isChanged() ? std::optional<QByteArray>(ImgLogo->picture()) : std::nullopt;
    // Leaving here on failure keeps the logo marked as changed, so the next attempt to save sends
    // it again. It also keeps the notifier silent about data that was not stored.
    if (!BusinessData::save(db(), business, logo))
        return false;
    // the logo shown is now the stored one: not a change any more
    ImgLogo->setPicture(ImgLogo->picture());
    emit m_notifier.businessDataChanged();
    return true;
}

std::optional<EditorDialog::Refusal> TFrBusinessData::validate()
{
    // The cleaned text is put back into the fields, since that is where store() reads it. A postal
    // code loaded as "97000 " is therefore checked, shown and saved as "97000".
    for (QLineEdit *field : {EdCp, EdRfc, EdPhone})
        field->setText(field->text().trimmed());
    // Capitals are set before rfcRefusal() sees the text, so "abc010101ab1" is checked and saved
    // as "ABC010101AB1".
    EdRfc->setText(EdRfc->text().toUpper());
    // An empty reason means the value is accepted. The first refusal ends the checks and names its
    // field, so with both a bad postal code and a bad phone only the postal code is reported.
    if (const QString why = FieldFormats::postalCodeRefusal(EdCp->text()); !why.isEmpty())
        return Refusal{why, EdCp};
    if (const QString why = FieldFormats::rfcRefusal(EdRfc->text()); !why.isEmpty())
        return Refusal{why, EdRfc};
    if (const QString why = FieldFormats::phoneRefusal(EdPhone->text()); !why.isEmpty())
        return Refusal{why, EdPhone};
    return std::nullopt;
}

QWidget *TFrBusinessData::firstField() const
{
    return EdBusinessName;
}
