/*
 * Edits the note of one account item in a single text line and writes it back to the database. The
 * caller names the item with setItem before showing the dialog, and each show then centres the
 * window and selects the text already there. Accepting checks the text first and closes the dialog
 * only once the note is stored.
 */
#include "ordering/UnNotes.h"

#include "ordering/AccountItems.h"
#include "data/Messages.h"
#include "widgets/StorableFields.h"
#include "widgets/WindowLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrNotes::TFrNotes(Database &db, Messages &messages, QWidget *parent)
    : QDialog(parent), m_db(db), m_messages(messages)
{
    setObjectName(u"FrNotes"_s);
    setModal(true);
    setWindowTitle(u"Nota del artículo"_s);
    setFixedSize(548, 177);
    setBackground(this, Qt::white);

    PnArticle = articleBanner(this, 40);

    EdNote = new QLineEdit(this);
    EdNote->setObjectName(u"EdNote"_s);
    EdNote->setMaxLength(128); // account_items.note

    BtnOk = new QPushButton(u"Aceptar"_s, this);
    BtnOk->setObjectName(u"BtnOk"_s);
    // Enter in the note line presses the default button, so a note can be finished from the
    // keyboard alone.
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(u"Cancelar"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    connect(BtnOk, &QPushButton::clicked, this, &TFrNotes::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrNotes::BtnCancelClick);

    auto *note = new QHBoxLayout;
    auto *label = new QLabel(u"Nota"_s, this);
    label->setBuddy(EdNote);
    note->addWidget(label);
    note->addWidget(EdNote, 1);

    layOutArticleDialog(this, PnArticle, note, BtnOk, BtnCancel);
}

// Only fills the dialog and writes nothing. Both ids are kept because setNote needs them when the
// note is accepted.
void TFrNotes::setItem(qint32 idAccount, qint32 idItem, const QString &article, const QString &note)
{
    m_idAccount = idAccount;
    m_idItem = idItem;
    PnArticle->setText(article);
    EdNote->setText(note);
}

// QDialog may place the window itself while handling its show event, so FormShow comes second and
// its centring is the position that stays.
void TFrNotes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrNotes::FormShow()
{
    centreOnScreen(this);
    EdNote->setFocus();
    EdNote->selectAll();
}

void TFrNotes::BtnOkClick()
{
    // A refused text is never sent to the database: the reason pops up by the dialog, which stays
    // open with the cursor back in the note.
    if (const std::optional<StorableFields::Refused> refused = StorableFields::check(this)) {
        m_messages.showPopup(refused->message, frameGeometry());
        EdNote->setFocus();
        return;
    }
    // When the write fails the dialog stays open with the typed text, so nothing has to be typed
    // again.
    if (AccountItems::setNote(m_db, m_idAccount, m_idItem, EdNote->text()))
        accept();
}

void TFrNotes::BtnCancelClick()
{
    reject();
}
