/*
 * Lists the registered devices and lets the administrator change a device's alias and
 * authorisation. The rows are made from m_records in readRecords, and a row number indexes both,
 * so they must be replaced together. While the window is open a timer compares Devices::mark with
 * m_mark and reloads only on a difference; FormShow starts it and done stops it.
 */
#include "admin/UnDevices.h"

#include "data/Formats.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// countNoun holds only the first word, because the plural ending is joined to it; countText
// appends the adjective.
const ListEditor::Texts kTexts{
    .noun = u"dispositivo móvil"_s,
    .masculine = true,
    .countNoun = u" dispositivo"_s,
    .plural = u"s"_s,
    .observing = u"Observando dispositivo seleccionado"_s,
    .modifying = u"Modificando dispositivo seleccionado"_s,
    .adding = QString(), // devices register themselves
};

} // namespace

TFrDevices::TFrDevices(Database &db, Messages &messages, QWidget *parent)
    : ListEditor(db, messages, kTexts,
                 {{u"Marca"_s, Grid::Kind::Text},
                  {u"Modelo"_s, Grid::Kind::Text},
                  {u"Código de equipo"_s, Grid::Kind::Text},
                  {u"Alias"_s, Grid::Kind::Text},
                  {u"Autorizado?"_s, Grid::Kind::Boolean}},
                 false, parent)
{
    setObjectName(u"FrDevices"_s);
    setWindowTitle(u"Dispositivos móviles"_s);
    resize(820, 420);
    SgList->setObjectName(u"SgDevices"_s);
    groupList(u"Lista"_s, u"GbList"_s);
    SbList->setObjectName(u"SbDevicesList"_s);
    SbFields->setObjectName(u"SbDeviceSelected"_s);
    BtnAdd->hide(); // no adding here: the mobile application registers a device

    QWidget *panel = fieldsPanel();
    EdAlias = new QLineEdit(panel);
    EdAlias->setObjectName(u"EdAlias"_s);
    EdAlias->setMaxLength(36);
    ChkIsAuthorized = new QCheckBox(u"Autorizado?"_s, panel);
    ChkIsAuthorized->setObjectName(u"ChkIsAuthorized"_s);

    auto *fields = new QFormLayout;
    fields->addRow(u"Alias"_s, EdAlias);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(ChkIsAuthorized);
    layout->addStretch();

    // Only prepared here; FormShow starts it, so a window not yet shown makes no queries.
    TmDevices = new QTimer(this);
    TmDevices->setObjectName(u"TmDevices"_s);
    TmDevices->setInterval(kRefreshMs);
    connect(TmDevices, &QTimer::timeout, this, &TFrDevices::TmDevicesTimer);
}

void TFrDevices::FormShow()
{
    m_mark = Devices::mark(db()); // before the list: a change in between reads it once more
    ListEditor::FormShow();
    TmDevices->start();
}

// Leaves m_mark alone while a device is being edited, so a change that arrives meanwhile is
// noticed on the first tick after the editing ends.
void TFrDevices::TmDevicesTimer()
{
    // never under the administrator's hands: a device being modified stays as it is
    if (!isVisible() || state().isEditing())
        return;
    const QString mark = Devices::mark(db());
    if (mark.isEmpty() || mark == m_mark)
        return;
    // This mark was read before the list, so a device registering between the two steps gives a
    // different mark at the next tick, and the list is read again.
    m_mark = mark;
    loadList();
}

QList<QStringList> TFrDevices::readRecords()
{
    m_records = Devices::load(db());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const TDevice &device : std::as_const(m_records))
        rows.append(
            {device.mark, device.model, device.codeDevice, device.alias, Formats::boolText(device.isAuthorized)});
    return rows;
}

qint32 TFrDevices::recordId(int row) const
{
    // value() gives a default-constructed device for a row outside the list instead of reading out
    // of range.
    return m_records.value(row).id;
}

void TFrDevices::cleanFields()
{
    EdAlias->clear();
    ChkIsAuthorized->setChecked(false);
}

void TFrDevices::loadFields(int row)
{
    const TDevice device = m_records.value(row);
    EdAlias->setText(device.alias);
    ChkIsAuthorized->setChecked(device.isAuthorized);
}

QWidget *TFrDevices::firstField() const
{
    return EdAlias;
}

std::optional<ListEditor::Refusal> TFrDevices::validate()
{
    // the alias is kept as typed, blanks and all, and may be empty
    if (Devices::isAliasTaken(db(), EdAlias->text(), state().idCurrent))
        return Refusal{Devices::aliasTaken(EdAlias->text()), EdAlias};
    return std::nullopt;
}

std::optional<qint32> TFrDevices::store(bool adding, qint32 idCurrent)
{
    if (adding)
        return std::nullopt;
    // Starts from the record as loaded, so brand, model and code go to save unchanged; only the
    // alias and the authorisation come from the fields.
    TDevice device = m_records.value(selectedRow());
    device.id = idCurrent;
    device.alias = EdAlias->text();
    device.isAuthorized = ChkIsAuthorized->isChecked();
    if (!Devices::save(db(), device))
        return std::nullopt;
    return idCurrent;
}

bool TFrDevices::removeRecord(qint32 id)
{
    return Devices::remove(db(), id);
}

// Zero takes the plural as well: only a count of 1 gets the singular adjective.
QString TFrDevices::countText(qsizetype count) const
{
    // "1 dispositivo móvil", "2 dispositivos móviles"
    return ListEditor::countText(count) + (count == 1 ? u" móvil"_s : u" móviles"_s);
}

void TFrDevices::done(int result)
{
    // Stopped before the rest, so that no tick can reload the list which the following lines
    // empty.
    TmDevices->stop();
    ListEditor::done(result);
    SgList->setRows({});
    m_records.clear();
    cleanFields();
}
