/*
 * Edits the user records in a list-and-fields window on top of ListEditor. readRecords fills
 * m_records and hands back one grid row per record, and loadFields, recordId and deleteRefused
 * look records up by row number, so both must keep the same order. entered sets up the fields for
 * each mode, validate checks them, and store turns them into a TUser for Users::save. ChkPass is
 * the shared switch for the password: it decides whether the password panel shows, whether
 * validate checks it and whether store passes it on.
 */
#include "admin/UnUsers.h"

#include "admin/FieldFormats.h"
#include "admin/Users.h"
#include "data/Formats.h"
#include "data/PasswordRule.h"
#include "widgets/TouchInput.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *textEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// The pattern also matches an empty text, so the field can be left blank while typing; validate
// refuses an empty password when one is required.
QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    QLineEdit *edit = textEdit(name, kLongestNewPassword, parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s); // "*" for each digit
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
    return edit;
}

QCheckBox *checkBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

const ListEditor::Texts kTexts{
    .noun = u"usuario"_s,
    .masculine = true,
    .countNoun = u" usuario"_s,
    .plural = u"s"_s,
    .observing = u"Observando usuario seleccionado"_s,
    .modifying = u"Modificando usuario seleccionado"_s,
    .adding = u"Agregando usuario"_s,
};

} // namespace

TFrUsers::TFrUsers(Database &db, Messages &messages, QWidget *parent)
    : ListEditor(db, messages, kTexts,
                 {{u"Usuario"_s, Grid::Kind::Text},
                  {u"Administrador"_s, Grid::Kind::Boolean},
                  {u"Telefono"_s, Grid::Kind::Text}},
                 false, parent)
{
    setObjectName(u"FrUsers"_s);
    setWindowTitle(u"Usuarios"_s);
    resize(820, 520);
    SgList->setObjectName(u"SgUsers"_s);
    SbList->setObjectName(u"SbUsersList"_s);
    SbFields->setObjectName(u"SbUserSelected"_s);

    QWidget *panel = fieldsPanel();
    EdUser = textEdit(u"EdUser"_s, 16, panel);
    EdNameFull = textEdit(u"EdNameFull"_s, 64, panel);
    EdPhone = textEdit(u"EdPhone"_s, 32, panel);
    // The validator only limits what can be typed; a half-written number can still stand in the
    // field, so validate checks the finished text with phoneRefusal.
    EdPhone->setValidator(new QRegularExpressionValidator(QRegularExpression(FieldFormats::phoneTyping()), EdPhone));
    auto *permissions = new QGroupBox(u"Permisos"_s, panel);
    ChkIsAdmin = checkBox(u"ChkIsAdmin"_s, u"Administrador"_s, permissions);
    ChkIsEditPriceArticleOfAccount =
        checkBox(u"ChkIsEditPriceArticleOfAccount"_s, u"Modificar precios de las cuentas"_s, permissions);
    ChkIsDelArticleOfAccount = checkBox(u"ChkIsDelArticleOfAccount"_s,
                                        u"Quitar artículos de las cuentas (o disminuir cantidad)"_s, permissions);
    ChkIsCancelAccounts = checkBox(u"ChkIsCancelAccounts"_s, u"Cancelar cuentas"_s, permissions);
    ChkIsCashier = checkBox(u"ChkIsCashier"_s, u"Cobrar cuentas"_s, permissions);
    ChkIsAuthorized = checkBox(u"ChkIsAuthorized"_s, u"Autorizado"_s, permissions);
    auto *boxes = new QVBoxLayout(permissions);
    for (QCheckBox *box : {ChkIsAdmin, ChkIsEditPriceArticleOfAccount, ChkIsDelArticleOfAccount, ChkIsCancelAccounts,
                           ChkIsCashier, ChkIsAuthorized})
        boxes->addWidget(box);
    ChkPass = checkBox(u"ChkPass"_s, u"Cambiar contraseña?"_s, panel);
    // Both password fields and their hint sit in one widget, so ChkPassChange shows or hides them
    // with a single call.
    PnPass = new QWidget(panel);
    PnPass->setObjectName(u"PnPass"_s);
    EdPass = passwordEdit(u"EdPass"_s, PnPass);
    TouchInput::setNumeric(EdPass);
    EdConfirm = passwordEdit(u"EdConfirm"_s, PnPass);
    TouchInput::setNumeric(EdConfirm);
    auto *pass = new QFormLayout(PnPass);
    pass->setContentsMargins(0, 0, 0, 0);
    pass->addRow(u"Contraseña"_s, EdPass);
    pass->addRow(u"Confirmar"_s, EdConfirm);
    pass->addRow(QString(), new QLabel(u"(1-8 números)"_s, PnPass));

    auto *fields = new QFormLayout;
    fields->addRow(u"Usuario"_s, EdUser);
    fields->addRow(u"Nombre"_s, EdNameFull);
    fields->addRow(u"Teléfono"_s, EdPhone);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(permissions);
    layout->addWidget(ChkPass);
    layout->addWidget(PnPass);
    layout->addStretch();

    // clicked fires for the user's clicks but not for setChecked, so loadFields can show an
    // administrator's permissions as stored without ChkIsAdminChange ticking the other boxes.
    // ChkPass uses toggled instead, because entered changes it from code and the panel has to
    // follow.
    connect(ChkIsAdmin, &QCheckBox::clicked, this, &TFrUsers::ChkIsAdminChange);
    connect(ChkPass, &QCheckBox::toggled, this, &TFrUsers::ChkPassChange);
}

// Clearing, locking and ticking all go through this list, so a new permission box has to be added
// here; loadFields and store name each box separately and need it as well.
QList<QCheckBox *> TFrUsers::followers() const
{
    return {ChkIsEditPriceArticleOfAccount, ChkIsDelArticleOfAccount, ChkIsCancelAccounts, ChkIsCashier,
            ChkIsAuthorized};
}

QList<QStringList> TFrUsers::readRecords()
{
    m_records = Users::load(db());
    QList<QStringList> rows;
    for (const TUser &user : std::as_const(m_records))
        rows.append({user.username, Formats::boolText(user.isAdmin), user.phone});
    return rows;
}

qint32 TFrUsers::recordId(int row) const
{
    // QList::value gives a default-built TUser for a row outside the list, such as -1, where
    // indexing with [] would be invalid.
    return m_records.value(row).id;
}

void TFrUsers::cleanFields()
{
    EdUser->clear();
    EdNameFull->clear();
    EdPhone->clear();
    ChkIsAdmin->setChecked(false);
    for (QCheckBox *box : followers())
        box->setChecked(false);
    // Comes after the loop because ChkIsAuthorized is one of the followers just unticked: a blank
    // form starts authorized with no other permission.
    ChkIsAuthorized->setChecked(true);
}

void TFrUsers::loadFields(int row)
{
    const TUser user = m_records.value(row);
    EdUser->setText(user.username);
    EdNameFull->setText(user.namefull);
    EdPhone->setText(user.phone);
    ChkIsAdmin->setChecked(user.isAdmin);
    ChkIsEditPriceArticleOfAccount->setChecked(user.isEditPriceArticleOfAccount);
    ChkIsDelArticleOfAccount->setChecked(user.isDelArticleOfAccount);
    ChkIsCancelAccounts->setChecked(user.isCancelAccounts);
    ChkIsCashier->setChecked(user.isCashier);
    ChkIsAuthorized->setChecked(user.isAuthorized);
}

QWidget *TFrUsers::firstField() const
{
    return EdUser;
}

void TFrUsers::setFieldsEnabled(bool enabled)
{
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // would not compile.
    for (QWidget *field :
         {static_cast<QWidget *>(EdUser), static_cast<QWidget *>(EdNameFull), static_cast<QWidget *>(EdPhone),
          static_cast<QWidget *>(ChkPass), static_cast<QWidget *>(PnPass)})
        field->setEnabled(enabled);
    // the super-admin's permissions are not changed here
    const bool boxes = enabled && (state().isAdding() || state().idCurrent != Users::kSuperAdmin);
    // While adding, idCurrent is not looked at, so a new user's boxes open even if the super-admin
    // was the last one selected. When modifying the super-admin, the name, phone and password stay
    // editable and only the boxes are locked.
    ChkIsAdmin->setEnabled(boxes);
    for (QCheckBox *box : followers())
        box->setEnabled(boxes);
}

void TFrUsers::entered(EditorState::Mode mode)
{
    // adding always asks for a password, modifying only when ticked
    ChkPass->setVisible(mode == EditorState::Mode::Modifying);
    // When adding, the box is hidden yet ticked, so validate and store need no separate case for a
    // new user's password.
    ChkPass->setChecked(mode == EditorState::Mode::Adding);
    // the lock of "Administrador" applies on a change only
    setFieldsEnabled(state().isEditing());
    if (mode == EditorState::Mode::Observing) {
        EdPass->clear();
        EdConfirm->clear();
    }
    // toggled is emitted only when the tick really changes. Entering Observing with ChkPass
    // already unticked sends no signal, so the panel is matched to the box here.
    ChkPassChange();
}

// Unticking "Administrador" unlocks the other boxes but leaves them ticked, for the user to remove
// one by one.
void TFrUsers::ChkIsAdminChange()
{
    if (ChkIsAdmin->isChecked())
        for (QCheckBox *box : followers())
            box->setChecked(true);
    // EdUser is enabled exactly when the fields are open for editing, so this keeps the boxes
    // locked while a user is only being observed.
    if (EdUser->isEnabled())
        for (QCheckBox *box : followers())
            box->setEnabled(!ChkIsAdmin->isChecked());
}

void TFrUsers::ChkPassChange()
{
    PnPass->setVisible(ChkPass->isChecked());
}

// Stops at the first problem and returns its message with the field concerned.
std::optional<ListEditor::Refusal> TFrUsers::validate()
{
    if (EdUser->text().isEmpty())
        return Refusal{Users::kEmptyUser, EdUser};
    // 0 stands in for the id while adding, the same id store gives a new user.
    if (Users::isNameTaken(db(), EdUser->text(), state().isAdding() ? 0 : state().idCurrent))
        return Refusal{Users::nameTaken(EdUser->text()), EdUser};
    if (ChkPass->isChecked()) {
        if (EdPass->text().isEmpty())
            return Refusal{Users::kEmptyPassword, EdPass};
        if (EdPass->text() != EdConfirm->text()) {
            // The typed characters are masked, so both fields are emptied and the password is
            // entered again from the start.
            EdPass->clear();
            EdConfirm->clear();
            return Refusal{Users::kDifferentPasswords, EdPass};
        }
        if (!isAllowedNewPassword(EdPass->text()))
            return Refusal{Users::badPassword(), EdPass};
    }
    // The trimmed text is put back in the field because store reads the phone from there.
    EdPhone->setText(EdPhone->text().trimmed());
    if (const QString why = FieldFormats::phoneRefusal(EdPhone->text()); !why.isEmpty())
        return Refusal{why, EdPhone};
    return std::nullopt;
}

// Locked boxes still report their ticks, so the super-admin's permissions are passed on as loaded.
// The password travels beside the TUser, as nullopt when ChkPass is unticked.
std::optional<qint32> TFrUsers::store(bool adding, qint32 idCurrent)
{
    const TUser user(adding ? 0 : idCurrent, EdUser->text(), EdNameFull->text(), EdPhone->text(),
                     ChkIsAdmin->isChecked(), ChkIsEditPriceArticleOfAccount->isChecked(),
                     ChkIsDelArticleOfAccount->isChecked(), ChkIsCancelAccounts->isChecked(), ChkIsCashier->isChecked(),
                     ChkIsAuthorized->isChecked(), QString());
    const std::optional<QString> password =
        ChkPass->isChecked() ? std::optional<QString>(EdPass->text()) : std::nullopt;
    return Users::save(db(), user, password);
}

QString TFrUsers::deleteRefused(int row) const
{
    return recordId(row) == Users::kSuperAdmin ? Users::kSuperAdminNotDeleted : QString();
}

bool TFrUsers::removeRecord(qint32 id)
{
    return Users::remove(db(), id);
}

// Grid rows and m_records are emptied together, so no row is left pointing at a record that is
// gone.
void TFrUsers::done(int result)
{
    ListEditor::done(result);
    SgList->setRows({});
    m_records.clear();
    cleanFields();
}
