/*
 * Edits the tables of the floor: description, availability and assigned user. FormShow loads the
 * users before the base's FormShow runs, since loadFields selects a table's user by id in that
 * drop-down. store and removeRecord set m_floorChanged when they succeed, and done then sends one
 * floorChanged however many changes were made. A row number indexes the list and m_records alike,
 * so the two have to be replaced together.
 */
#include "admin/UnTables.h"

#include "data/ChangeNotifier.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const ListEditor::Texts kTexts{
    .noun = u"mesa"_s,
    .masculine = false,
    .countNoun = u" mesa"_s,
    .plural = u"s"_s,
    .observing = u"Observando mesa."_s,
    .modifying = u"Modificando mesa."_s,
    .adding = u"Agregando mesa."_s,
};

} // namespace

// Only the caption of the first entry; what gets stored for it is its data, 0.
const QString TFrTables::kNoUser = u"(Ninguno)"_s;

TFrTables::TFrTables(Database &db, Messages &messages, ChangeNotifier &notifier, QWidget *parent)
    : ListEditor(db, messages, kTexts, {{u"Descripcion"_s, Grid::Kind::Text}, {u"Disponible?"_s, Grid::Kind::Boolean}},
                 false, parent),
      m_database(db), m_notifier(notifier)
{
    setObjectName(u"FrTables"_s);
    setWindowTitle(u"Mesas"_s);
    resize(720, 420);
    groupList(u"Listado de mesas"_s, u"GbTables"_s);

    QWidget *panel = fieldsPanel();
    EdDescription = new QLineEdit(panel);
    EdDescription->setObjectName(u"EdDescription"_s);
    EdDescription->setMaxLength(16);

    CbUsers = new QComboBox(panel);
    CbUsers->setObjectName(u"CbUsers"_s);
    CbUsers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LbUsersNote =
        new QLabel(u"(Aplica si solo puede atender sus mesas asignadas en \"Configuración | General\")"_s, panel);
    LbUsersNote->setObjectName(u"LbUsersNote"_s);
    LbUsersNote->setWordWrap(true);

    ChkIsAvailable = new QCheckBox(u"Disponible?"_s, panel);
    ChkIsAvailable->setObjectName(u"ChkIsAvailable"_s);

    auto *fields = new QFormLayout;
    fields->addRow(u"Descripcion"_s, EdDescription);
    fields->addRow(u"Usuario asignado"_s, CbUsers);
    fields->addRow(LbUsersNote);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(ChkIsAvailable);
    layout->addStretch();
}

void TFrTables::showEvent(QShowEvent *event)
{
    // A fresh show starts with nothing changed; done sends the signal for what was written since.
    m_floorChanged = false;
    ListEditor::showEvent(event);
}

void TFrTables::FormShow()
{
    // the users first: the selected table's fields show its user
    m_users = Tables::loadUsers(db());
    // Emptied before filling, so that showing the window again does not list the users twice.
    CbUsers->clear();
    // the first entry takes the assigned user away
    CbUsers->addItem(kNoUser, 0);
    for (const TUser &user : std::as_const(m_users))
        CbUsers->addItem(user.username, user.id);
    ListEditor::FormShow();
}

QList<QStringList> TFrTables::readRecords()
{
    m_records = Tables::load(db());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const TTable &table : std::as_const(m_records))
        rows.append({table.description, Formats::boolText(table.isAvailable)});
    return rows;
}

qint32 TFrTables::recordId(int row) const
{
    return m_records.value(row).id;
}

void TFrTables::cleanFields()
{
    db().log().append(u"cleanFields()"_s);
    EdDescription->clear();
    // The cleared form stands at no user and at available, not at unticked.
    CbUsers->setCurrentIndex(0);
    ChkIsAvailable->setChecked(true);
}

void TFrTables::loadFields(int row)
{
    db().log().append(u"loadFields()"_s);
    // A row outside the list gives a default-constructed table instead of an invalid read.
    const TTable table = m_records.value(row);
    EdDescription->setText(table.description);
    // none for no user, and for a user deleted since (not in the list)
    CbUsers->setCurrentIndex(std::max(0, CbUsers->findData(int(table.idUserAsigned))));
    ChkIsAvailable->setChecked(table.isAvailable);
}

QWidget *TFrTables::firstField() const
{
    return EdDescription;
}

std::optional<ListEditor::Refusal> TFrTables::validate()
{
    // The trimmed text is put back into the field because store reads it from there: " Mesa 4 " is
    // checked and saved as "Mesa 4".
    EdDescription->setText(EdDescription->text().trimmed());
    if (EdDescription->text().isEmpty())
        return Refusal{Tables::kEmptyDescription, EdDescription};
    // While adding, 0 is passed because the new table has no id yet.
    if (Tables::isDescriptionTaken(db(), EdDescription->text(), state().isAdding() ? 0 : state().idCurrent))
        return Refusal{Tables::kDescriptionTaken, EdDescription};
    return std::nullopt;
}

std::optional<qint32> TFrTables::store(bool adding, qint32 idCurrent)
{
    // A drop-down without a current entry counts as no user. The entry's data is the user's id,
    // not its position.
    const quint16 idUser = CbUsers->currentIndex() < 0 ? 0 : quint16(CbUsers->currentData().toInt());
    const TTable table(adding ? 0 : quint16(idCurrent), EdDescription->text(), ChkIsAvailable->isChecked(), idUser);
    // A failed save returns no id and leaves m_floorChanged as it was.
    const std::optional<qint32> id = Tables::save(db(), table);
    if (id)
        m_floorChanged = true;
    return id;
}

// An empty text means no objection. The database is asked rather than m_records, which knows the
// tables only as they were when the list was read.
QString TFrTables::deleteRefused(int row) const
{
    // asked again, with the table locked, once the delete is confirmed
    return Tables::isFree(m_database, m_records.value(row).id) ? QString() : Tables::kHasOpenAccount;
}

void TFrTables::showDeleteRefused(const QString &refused)
{
    messages().showInfo(Tables::kDeleteCaption, refused);
}

bool TFrTables::removeRecord(qint32 id)
{
    // An open account is told in the same box that showDeleteRefused uses before the question; a
    // failed delete returns false without a message from this method.
    switch (Tables::remove(db(), id)) {
    case Tables::Removal::Removed:
        m_floorChanged = true;
        return true;
    case Tables::Removal::HasOpenAccount:
        // an account was opened on it since the question was asked
        showDeleteRefused(Tables::kHasOpenAccount);
        return false;
    case Tables::Removal::Failed:
        break;
    }
    return false;
}

void TFrTables::done(int result)
{
    ListEditor::done(result);
    // the list and the users are read again at the next show
    SgList->setRows({});
    m_records.clear();
    // The id is dropped along with the records, so it no longer points to a table that has left
    // the list.
    state().idCurrent = 0;
    cleanFields();
    m_users.clear();
    CbUsers->clear();
    if (m_floorChanged) {
        // Lowered before the signal, so that a slot leading back into done does not send it twice.
        m_floorChanged = false;
        emit m_notifier.floorChanged();
    }
}
