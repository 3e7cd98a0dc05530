/*
 * Maintains the clients and, in account mode, also attaches the selected one to an account. The
 * caller sets the mode and account with setMode(); the list editor then drives searching, editing
 * and deleting through the overrides. The attach button depends on the mode, the loaded records
 * and the editing state, so setMode(), entered() and listLoaded() each call showExport() to work
 * it out again. Attaching emits accountChanged and closes the dialog, except when the database
 * fails. Rows and m_records share one order, which lets a row number stand for a client.
 */
#include "admin/UnClients.h"

#include "admin/FieldFormats.h"
#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const ListEditor::Texts kTexts{
    .noun = u"cliente"_s,
    .masculine = true,
    .countNoun = u" cliente"_s,
    .plural = u"s"_s,
    .observing = u"Observando cliente."_s,
    .modifying = u"Modificando cliente."_s,
    .adding = u"Agregando cliente."_s,
};

QLineEdit *textField(const QString &name, int maxLength, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    return field;
}

} // namespace

TFrClients::TFrClients(Database &db, Messages &messages, const TSession &session, QWidget *parent)
    : ListEditor(db, messages, kTexts, {{u"Nombre"_s, Grid::Kind::Text}, {u"Telefono"_s, Grid::Kind::Text}}, true,
                 parent),
      m_session(session)
{
    setObjectName(u"FrClients"_s);
    setWindowTitle(u"Clientes"_s);
    resize(860, 500);
    EdSearch->setMaxLength(32);
    SgList->verticalHeader()->setDefaultSectionSize(25);

    QWidget *panel = fieldsPanel();
    EdClientName = textField(u"EdClientName"_s, 64, panel);
    EdStreetAndNumber = textField(u"EdStreetAndNumber"_s, 64, panel);
    EdCross1 = textField(u"EdCross1"_s, 32, panel);
    EdCross2 = textField(u"EdCross2"_s, 32, panel);
    EdSuburb = textField(u"EdSuburb"_s, 32, panel);
    EdPhone = textField(u"EdPhone"_s, 32, panel);
    // Limits what can be typed, not what is finally accepted: validate() still puts the whole
    // phone through phoneRefusal().
    EdPhone->setValidator(new QRegularExpressionValidator(QRegularExpression(FieldFormats::phoneTyping()), EdPhone));
    auto *fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addRow(u"Nombre"_s, EdClientName);
    fields->addRow(u"Calle y número"_s, EdStreetAndNumber);
    fields->addRow(u"Cruce 1"_s, EdCross1);
    fields->addRow(u"Cruce 2"_s, EdCross2);
    fields->addRow(u"Colonia"_s, EdSuburb);
    fields->addRow(u"Teléfono"_s, EdPhone);

    // outside the fields panel: it stays enabled while the fields are not
    PnBtnExport = new QWidget(GbFields);
    PnBtnExport->setObjectName(u"PnBtnExport"_s);
    BtnExport = new QPushButton(u"Anotarlo en la cuenta"_s, PnBtnExport);
    BtnExport->setObjectName(u"BtnExport"_s);
    BtnExport->setMinimumHeight(40);
    auto *exportStrip = new QHBoxLayout(PnBtnExport);
    exportStrip->setContentsMargins(0, 0, 0, 0);
    exportStrip->addWidget(BtnExport);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addStretch();
    // The cast is unchecked, so the base class must keep a QVBoxLayout in GbFields. Index 2 is the
    // third place in it; adding or removing widgets there moves the button strip.
    static_cast<QVBoxLayout *>(GbFields->layout())->insertWidget(2, PnBtnExport);
    PnBtnExport->hide();

    connect(BtnExport, &QPushButton::clicked, this, &TFrClients::BtnExportClick);
}

void TFrClients::setMode(Mode mode, qint32 idAccount)
{
    // Outside account mode the account passed is dropped: an idAccount of 15 is kept as 15 in
    // Mode::Account and becomes 0 otherwise, so no stale account stays behind.
    m_mode = mode;
    m_idAccount = mode == Mode::Account ? idAccount : 0;
    showExport();
}

QList<QStringList> TFrClients::readRecords()
{
    // The search text is applied by the query, so m_records holds only the clients shown and an
    // index into it is a grid row, not a position among all clients.
    m_records = Clients::load(db(), searchText());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const TClient &client : std::as_const(m_records))
        rows.append({client.clientName, client.phone});
    return rows;
}

qint32 TFrClients::recordId(int row) const
{
    // A row out of range gives the id of a default-built client instead of failing.
    return m_records.value(row).id;
}

void TFrClients::cleanFields()
{
    db().log().append(u"cleanFields()"_s);
    for (QLineEdit *field : {EdClientName, EdStreetAndNumber, EdCross1, EdCross2, EdSuburb, EdPhone})
        field->clear();
}

void TFrClients::loadFields(int row)
{
    const TClient client = m_records.value(row);
    EdClientName->setText(client.clientName);
    EdStreetAndNumber->setText(client.streetAndNumber);
    EdCross1->setText(client.cross1);
    EdCross2->setText(client.cross2);
    EdSuburb->setText(client.suburb);
    EdPhone->setText(client.phone);
    // long names and addresses read from their start
    for (QLineEdit *field : {EdClientName, EdStreetAndNumber, EdCross1, EdCross2, EdSuburb, EdPhone})
        field->setCursorPosition(0);
}

QWidget *TFrClients::firstField() const
{
    return EdClientName;
}

std::optional<ListEditor::Refusal> TFrClients::validate()
{
    EdClientName->setText(EdClientName->text().trimmed());
    if (EdClientName->text().isEmpty())
        return Refusal{u"Nombre vacío."_s, EdClientName};
    // The client's own id goes along when modifying, so that saving with the name untouched is not
    // refused as a duplicate; a new client passes 0.
    if (Clients::isNameTaken(db(), EdClientName->text(), state().isAdding() ? 0 : state().idCurrent))
        return Refusal{u"El cliente ya existe."_s, EdClientName};
    EdPhone->setText(EdPhone->text().trimmed());
    // Checked after the name, so when both are wrong the name is reported first. The trimmed phone
    // is already back in its field, where store() reads it.
    if (const QString why = FieldFormats::phoneRefusal(EdPhone->text()); !why.isEmpty())
        return Refusal{why, EdPhone};
    return std::nullopt;
}

std::optional<qint32> TFrClients::store(bool adding, qint32 idCurrent)
{
    const TClient client{adding ? 0 : idCurrent, EdClientName->text(), EdStreetAndNumber->text(), EdCross1->text(),
                         EdCross2->text(),       EdSuburb->text(),     EdPhone->text(),           false};
    // The two calls report differently and are brought to one form. add() gives the new id, so 42
    // is returned as 42 and 0 or less becomes nullopt; modify() gives only success or failure, so
    // the id already known is returned.
    if (adding) {
        const qint32 id = Clients::add(db(), client);
        return id > 0 ? std::optional<qint32>(id) : std::nullopt;
    }
    return Clients::modify(db(), client) ? std::optional<qint32>(idCurrent) : std::nullopt;
}

QString TFrClients::deleteRefused(int row) const
{
    // The client with the id kPublic is refused whoever asks, administrators included. The empty
    // string returned otherwise means there is no objection.
    if (recordId(row) == Clients::kPublic)
        return u"El cliente seleccionado no puede ser eliminado (Publico)"_s;
    return {};
}

bool TFrClients::mayDelete() const
{
    return m_session.isAdmin;
}

bool TFrClients::removeRecord(qint32 id)
{
    return Clients::remove(db(), id);
}

void TFrClients::entered(EditorState::Mode mode)
{
    showExport();
    // The cursor goes to the search box only once editing is over, ready for the next search. The
    // visibility test leaves the focus alone while the box is not on screen.
    if (mode == EditorState::Mode::Observing && EdSearch->isVisible())
        EdSearch->setFocus();
}

void TFrClients::listLoaded(qsizetype)
{
    // The row count passed in is not needed, as showExport() looks at m_records itself; a search
    // that finds nobody hides the button.
    showExport();
}

void TFrClients::showExport()
{
    // With three clients listed in account mode the button shows while observing, disappears
    // during an edit, when the fields may differ from the stored client, and returns afterwards.
    const bool offered = m_mode == Mode::Account && !m_records.isEmpty() && !state().isEditing();
    PnBtnExport->setVisible(offered);
}

void TFrClients::BtnExportClick()
{
    const int row = selectedRow();
    // The button's visibility does not cover a missing selection, where row is -1, and the mode
    // and editing state are tested again in case this is called by other means than a click.
    if (m_mode != Mode::Account || state().isEditing() || row < 0)
        return;
    const qint32 idClient = recordId(row);
    db().log().append(u"BtnExportClick(idClient: %1, idAccount: %2)"_s.arg(idClient).arg(m_idAccount));
    switch (Clients::attachToAccount(db(), idClient, m_idAccount)) {
    case Clients::Attached::Done:
        // Emitted before accept(), which runs done() and empties the list. m_idAccount is not
        // touched there.
        emit accountChanged(m_idAccount);
        accept();
        break;
    case Clients::Attached::AccountNotOpen:
        messages().showWarning(u"Cuenta"_s, kAccountNotOpen);
        // The account turned out not to be open, so what the listeners show of it may be out of
        // date; they are told just as after a success.
        emit accountChanged(m_idAccount);
        accept();
        break;
    case Clients::Attached::Failed:
        break; // the database's box was shown; the window stays
    }
}

void TFrClients::showEvent(QShowEvent *event)
{
    // Must come first, because the move below starts from the position it leaves. A y of 200
    // becomes 150, while 30 would give -20 and is held at the top of the available screen, or at 0
    // when no screen is known.
    ListEditor::showEvent(event);
    // centred, then 50 pixels up: the on-screen keyboard opens below it
    move(x(), std::max(screen() ? screen()->availableGeometry().top() : 0, y() - 50));
}

void TFrClients::done(int result)
{
    // Clears the rows and the records together so that they keep matching. The mode and account
    // are not reset, so they hold for later shows until setMode() is called again.
    ListEditor::done(result);
    SgList->setRows({});
    m_records.clear();
    cleanFields();
}
