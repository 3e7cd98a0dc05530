/*
 * Edits the quantity and price of one account item in a modal dialog. setItem() stores the item
 * and the user's rights without touching the boxes, so it must run before the dialog is shown;
 * each show then fills them through FormShow(). Accepting passes the typed text to
 * AccountItems::saveItem(), and its result decides whether the dialog closes as accepted, stays
 * open on the box at fault, or closes as rejected.
 */
#include "ordering/UnInsertUpdateAccountItem.h"

#include "data/Messages.h"
#include "data/Session.h"
#include "ordering/AccountItems.h"
#include "widgets/TouchInput.h"
#include "widgets/WindowLook.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// What the user may type into the quantity and price boxes.
constexpr int kMaxTyped = 5;

QLineEdit *numberEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignCenter);
    edit->setMaxLength(kMaxTyped);
    edit->setFixedWidth(90);
    return edit;
}

// Shows a value for editing. The box takes at most five typed characters, but
// a stored value that is longer (a price of 1234.5) is shown whole: cutting it
// would save a different number, even from a disabled price box.
void showValue(QLineEdit *edit, Money value)
{
    const QString text = AccountItems::editText(value);
    // The limit has to grow before the text is set, because QLineEdit cuts text to its current
    // limit. It is worked out afresh on each show, so a long value doesn't leave a wider limit for
    // the next item.
    edit->setMaxLength(qMax(kMaxTyped, int(text.size())));
    edit->setText(text);
}

} // namespace

TFrInsertUpdateAccountItem::TFrInsertUpdateAccountItem(Database &db, Messages &messages, PrintingFacility &printing,
                                                       QWidget *parent)
    : QDialog(parent), m_db(db), m_messages(messages), m_printing(&printing)
{
    setObjectName(u"FrInsertUpdateAccountItem"_s);
    setModal(true);
    setFixedSize(320, 209);
    setBackground(this, Qt::white);

    PnArticle = articleBanner(this, 50);

    EdQty = numberEdit(u"EdQty"_s, this);
    TouchInput::setNumeric(EdQty);
    EdPrice = numberEdit(u"EdPrice"_s, this);
    TouchInput::setNumeric(EdPrice);

    BtnOk = new QPushButton(u"Aceptar"_s, this);
    BtnOk->setObjectName(u"BtnOk"_s);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(u"Cancelar"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    connect(BtnOk, &QPushButton::clicked, this, &TFrInsertUpdateAccountItem::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrInsertUpdateAccountItem::BtnCancelClick);

    auto *fields = new QFormLayout;
    fields->setFormAlignment(Qt::AlignHCenter);
    fields->addRow(u"Cantidad"_s, EdQty);
    fields->addRow(u"Precio   $"_s, EdPrice);

    layOutArticleDialog(this, PnArticle, fields, BtnOk, BtnCancel);
}

void TFrInsertUpdateAccountItem::setItem(const TAccountItem &item, const TSession &session)
{
    // A copy: typing changes nothing in the caller's item, and a cancelled dialog leaves it as it
    // was.
    m_item = item;
    m_permissions = session.permissions();
    m_actor = session.actor();
}

void TFrInsertUpdateAccountItem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrInsertUpdateAccountItem::FormShow()
{
    centreOnScreen(this);
    // without the permission the price stays the catalogue's (or the item's)
    EdPrice->setEnabled(Access::editItemPrice(m_permissions));
    if (m_item.id != 0) {
        setWindowTitle(u"Modificando artículo de la cuenta"_s);
    } else {
        setWindowTitle(u"Agregando artículo a la cuenta"_s);
    }
    PnArticle->setText(m_item.article);
    showValue(EdQty, m_item.qty);
    showValue(EdPrice, m_item.price);
    // With the quantity focused and selected, the first key typed replaces it.
    EdQty->setFocus();
    EdQty->selectAll();
}

void TFrInsertUpdateAccountItem::BtnOkClick()
{
    // A copy for this attempt, so a reason given now isn't carried into a later press of the
    // button.
    Audit::Actor by = m_actor;
    // Empty when the text doesn't read as a number. No reason is asked for then, and saveItem()
    // gets the raw text to judge.
    const std::optional<Money> qty = AccountItems::readDecimal(EdQty->text());
    const bool isSent = m_item.idKitchen != 0 || m_item.idBar != 0;
    // Lowering a sent item from 3 to 2 asks for a reason; raising it to 4, or adding a new item,
    // does not. Without the permission there is no question either, and saveItem() is told of the
    // missing right.
    if (m_item.id != 0 && isSent && qty && *qty < m_item.qty && Access::lowerItemQuantity(m_permissions)) {
        const std::optional<QString> reason = Audit::askReason(m_db, m_messages, u"Reducir artículo enviado"_s);
        // Leaving the question unanswered saves nothing and keeps the dialog open with what was
        // typed.
        if (!reason)
            return;
        by.reason = *reason;
    }
    const std::optional<AccountItems::ItemError> error = AccountItems::saveItem(
        m_db, *m_printing, m_item, EdQty->text(), EdPrice->text(), Access::lowerItemQuantity(m_permissions), by);
    if (!error) {
        accept();
        return;
    }
    if (error->field == AccountItems::Field::None) {
        // nothing left to save: another station charged, cancelled or removed it
        m_messages.showWarning(windowTitle(), error->message);
        reject();
        return;
    }
    // The message may be empty; the focus alone then shows which box to correct.
    if (!error->message.isEmpty())
        m_messages.showPopup(error->message, frameGeometry());
    // Errors that don't name the price lead to the quantity box.
    QLineEdit *field = error->field == AccountItems::Field::Price ? EdPrice : EdQty;
    field->setFocus();
}

void TFrInsertUpdateAccountItem::BtnCancelClick()
{
    reject();
}
