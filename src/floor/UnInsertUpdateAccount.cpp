/*
 * Builds the account dialog's controls, fills them from a record at each show and passes the typed
 * texts to TableAccounts::saveForm(). setAccount() has to run before the dialog is shown:
 * showEvent() calls FormShow(), which fills nothing without a record. The boxes limit just length
 * and characters, while ranges and duplicate aliases are judged by saveForm(). BtnOkClick() turns
 * its answer into accept(), reject() or a dialog that stays open with the failing field focused.
 */
#include "floor/UnInsertUpdateAccount.h"

#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Messages.h"
#include "data/Records.h"
#include "data/RowValues.h"
#include "floor/TableAccounts.h"
#include "widgets/StorableFields.h"
#include "widgets/TouchInput.h"
#include "widgets/WindowLook.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The free and occupied colours of tables everywhere in the program.
const QColor kFreeColour(0x90, 0xEE, 0x90);
const QColor kOccupiedColour(0xFA, 0x80, 0x72);

// The sort also decides the fallback: FormShow() selects the first row when the record's service
// is empty or not in the list.
const auto kServicesSql = u"SELECT description FROM services ORDER BY description"_s;

QLineEdit *digitsEdit(const QString &name, int maxDigits, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxDigits);
    // With maxDigits 2 the pattern is [0-9]{0,2}. It also matches an empty text, so an empty box
    // gets as far as saveForm(), which refuses it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,%1}"_s.arg(maxDigits)), edit));
    return edit;
}

} // namespace

const QList<SqlStatement> &TFrInsertUpdateAccount::statements()
{
    static const QList<SqlStatement> list = {{"services to choose", kServicesSql}};
    return list;
}

TFrInsertUpdateAccount::TFrInsertUpdateAccount(Database &db, Messages &messages, QWidget *parent)
    : QDialog(parent), m_db(db), m_messages(messages)
{
    setObjectName(u"FrInsertUpdateAccount"_s);
    setModal(true);

    PnTableSelected = new QLabel(this);
    PnTableSelected->setObjectName(u"PnTableSelected"_s);
    PnTableSelected->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the Window colour that setAccount() puts in its
    // palette.
    PnTableSelected->setAutoFillBackground(true);
    PnTableSelected->setMinimumHeight(40);
    QFont captionFont = PnTableSelected->font();
    captionFont.setBold(true);
    captionFont.setPixelSize(15);
    PnTableSelected->setFont(captionFont);

    EdAlias = new QLineEdit(this);
    EdAlias->setObjectName(u"EdAlias"_s);
    EdAlias->setMaxLength(32); // accounts.aliasName
    CbServices = new QComboBox(this);
    CbServices->setObjectName(u"CbServices"_s);
    EdPersons = digitsEdit(u"EdPersons"_s, 2, this);
    TouchInput::setNumeric(EdPersons);
    // Three digits are needed for 100; 101 to 999 can be typed as well and are refused by
    // saveForm().
    EdDiscount = digitsEdit(u"EdDiscount"_s, 3, this);
    TouchInput::setNumeric(EdDiscount);

    BtnOk = new QPushButton(u"Aceptar"_s, this);
    BtnOk->setObjectName(u"BtnOk"_s);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(u"Cancelar"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    connect(BtnOk, &QPushButton::clicked, this, &TFrInsertUpdateAccount::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrInsertUpdateAccount::BtnCancelClick);

    auto *fields = new QFormLayout;
    fields->addRow(u"Apodo:"_s, EdAlias);
    fields->addRow(u"Servicio:"_s, CbServices);
    fields->addRow(u"Personas:"_s, EdPersons);
    fields->addRow(u"Descuento (%):"_s, EdDiscount);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnTableSelected);
    layout->addLayout(fields);
    layout->addLayout(okCancelRow(BtnOk, BtnCancel));
}

void TFrInsertUpdateAccount::setAccount(TAccount *record, quint16 idTable, quint16 idUser, const QString &tableCaption,
                                        bool tableIsFree)
{
    // The pointer is kept, not a copy: a successful save writes the new values straight into the
    // caller's record.
    m_record = record;
    m_idTable = idTable;
    m_idUser = idUser;
    PnTableSelected->setText(tableCaption);
    QPalette pal = PnTableSelected->palette();
    pal.setColor(QPalette::Window, tableIsFree ? kFreeColour : kOccupiedColour);
    PnTableSelected->setPalette(pal);
}

void TFrInsertUpdateAccount::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrInsertUpdateAccount::FormShow()
{
    centreOnScreen(this);
    if (!m_record)
        return;
    // An id of 0 means insert, the same test saveForm() makes. BtnOkClick() uses this title again
    // for its warning.
    setWindowTitle(m_record->id == 0 ? u"Agregando cuenta"_s : u"Modificando cuenta"_s);
    EdAlias->setText(m_record->aliasName);

    // The list is filled on every show, so without clearing it the services would appear twice the
    // second time.
    CbServices->clear();
    const QList<TArrayOfVariant> rows = m_db.queryRows(kServicesSql);
    for (const TArrayOfVariant &row : rows)
        CbServices->addItem(RowValues::toText(row, 0));
    // -1 selects nothing in an empty list, and currentText() is then empty.
    CbServices->setCurrentIndex(CbServices->count() > 0 ? 0 : -1);
    if (!m_record->service.isEmpty()) {
        // a service gone from the table leaves the first one chosen
        const int index = CbServices->findText(m_record->service, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // findText() gives -1 for a missing service; passing that on would undo the selection made
        // above.
        if (index >= 0)
            CbServices->setCurrentIndex(index);
    }

    EdPersons->setText(QString::number(m_record->persons));
    EdDiscount->setText(Formats::percent(m_record->discount));
    EdAlias->setFocus();
}

void TFrInsertUpdateAccount::BtnOkClick()
{
    if (!m_record)
        return;
    // Trimmed in the box itself, so that the check below and the user see the alias as it will be
    // stored.
    EdAlias->setText(EdAlias->text().trimmed());
    if (const std::optional<StorableFields::Refused> refused = StorableFields::check(this)) {
        m_messages.showPopup(refused->message, frameGeometry());
        refused->field->setFocus();
        return;
    }
    const std::optional<TableAccounts::FormError> error =
        TableAccounts::saveForm(m_db, *m_record, m_idTable, m_idUser, EdAlias->text(), EdPersons->text(),
                                EdDiscount->text(), CbServices->currentText());
    if (!error) {
        accept();
        return;
    }
    // Recognised by comparing texts, so saveForm() must return these very constants. Neither case
    // can be mended by changing a field, hence the dialog closes instead of asking again.
    if (error->message == kAccountNotOpen || error->message == TableAccounts::kTableDeleted) {
        m_messages.showWarning(windowTitle(), error->message);
        reject();
        return;
    }
    // An empty message means the database's own error box has been shown; the focus is still set
    // below.
    if (!error->message.isEmpty())
        m_messages.showPopup(error->message, frameGeometry());
    switch (error->field) {
    case TableAccounts::Field::Alias:
        EdAlias->setFocus();
        break;
    case TableAccounts::Field::Persons:
        EdPersons->setFocus();
        break;
    case TableAccounts::Field::Discount:
        EdDiscount->setFocus();
        break;
    }
}

void TFrInsertUpdateAccount::BtnCancelClick()
{
    reject();
}
