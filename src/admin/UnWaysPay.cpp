/*
 * A list editor window over the ways of pay: it fills a grid, shows the selected row in a text
 * field and a check box, and writes both back through WaysPay. The grid's rows and m_records come
 * from the same load, so a row number means the same record in both. What is typed goes through
 * validate and then store, which reads the same two fields. The default way of pay is turned away
 * by a refusal text before a change or a deletion.
 */
#include "admin/UnWaysPay.h"

#include "admin/WaysPay.h"
#include "data/Formats.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const ListEditor::Texts kTexts{
    .noun = u"forma de pago"_s,
    .masculine = false,
    .countNoun = u" forma"_s,
    .plural = u"s"_s,
    .observing = u"Observando forma de pago seleccionada"_s,
    .modifying = u"Modificando forma de pago seleccionada"_s,
    .adding = u"Agregando forma de pago"_s,
};

} // namespace

TFrWaysPay::TFrWaysPay(Database &db, Messages &messages, QWidget *parent)
    : ListEditor(db, messages, kTexts,
                 {{u"Descripcion"_s, Grid::Kind::Text}, {u"Regresa cambio?"_s, Grid::Kind::Boolean}}, false, parent)
{
    setObjectName(u"FrWaysPay"_s);
    setWindowTitle(u"Formas de pago"_s);
    resize(640, 400);
    BtnEdit->setObjectName(u"BtnUpd"_s);
    groupList(u"Lista"_s, u"GbList"_s);

    QWidget *panel = fieldsPanel();
    EdDescription = new QLineEdit(panel);
    EdDescription->setObjectName(u"EdDescription"_s);
    EdDescription->setMaxLength(32);
    ChkReturnChange = new QCheckBox(u"Regresa cambio?"_s, panel);
    ChkReturnChange->setObjectName(u"ChkReturnChange"_s);

    auto *fields = new QFormLayout;
    fields->addRow(u"Descripción"_s, EdDescription);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(ChkReturnChange);
    layout->addStretch();
}

void TFrWaysPay::FormShow()
{
    // Reset before the base class runs, so that its opening code finds 0 and not the id left by
    // the last show.
    state().idCurrent = 0;
    ListEditor::FormShow();
}

QList<QStringList> TFrWaysPay::readRecords()
{
    // Kept in the order of the rows returned, since recordId and loadFields look records up by row
    // number.
    m_records = WaysPay::load(db());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const TWayPay &wayPay : std::as_const(m_records))
        rows.append({wayPay.description, Formats::boolText(wayPay.isReturnChange)});
    return rows;
}

qint32 TFrWaysPay::recordId(int row) const
{
    // value() gives a default-made record for a row outside the list, such as -1, where at() would
    // stop the program.
    return m_records.value(row).id;
}

void TFrWaysPay::cleanFields()
{
    EdDescription->clear();
    ChkReturnChange->setChecked(false);
}

void TFrWaysPay::loadFields(int row)
{
    const TWayPay wayPay = m_records.value(row);
    EdDescription->setText(wayPay.description);
    ChkReturnChange->setChecked(wayPay.isReturnChange);
}

QWidget *TFrWaysPay::firstField() const
{
    return EdDescription;
}

std::optional<ListEditor::Refusal> TFrWaysPay::validate()
{
    // Written back to the field because store reads the field again: " Vales " is checked and
    // saved as "Vales".
    EdDescription->setText(EdDescription->text().trimmed());
    if (EdDescription->text().isEmpty())
        return Refusal{WaysPay::kEmptyDescription, EdDescription};
    // While modifying, the record's own id is left out of the search, so keeping its description
    // is no clash; 0 leaves out no stored record.
    if (WaysPay::isDescriptionTaken(db(), EdDescription->text(), state().isAdding() ? 0 : state().idCurrent))
        return Refusal{WaysPay::kDescriptionTaken, EdDescription};
    return std::nullopt;
}

std::optional<qint32> TFrWaysPay::store(bool adding, qint32 idCurrent)
{
    // Id 0 is what makes WaysPay::save insert instead of update.
    const TWayPay wayPay(adding ? 0 : quint16(idCurrent), EdDescription->text(), ChkReturnChange->isChecked(), false);
    return WaysPay::save(db(), wayPay);
}

QString TFrWaysPay::modifyRefused(int row) const
{
    return WaysPay::isDefault(recordId(row)) ? WaysPay::kDefaultNotModified : QString();
}

QString TFrWaysPay::deleteRefused(int row) const
{
    return WaysPay::isDefault(recordId(row)) ? WaysPay::kDefaultNotDeleted : QString();
}

void TFrWaysPay::showDeleteRefused(const QString &refused)
{
    popup(refused);
}

bool TFrWaysPay::removeRecord(qint32 id)
{
    return WaysPay::remove(db(), id);
}

QString TFrWaysPay::countText(qsizetype count) const
{
    // The words "de pago" follow the plural ending, so they are added after the base text: "3
    // formas" becomes "3 formas de pago".
    return ListEditor::countText(count) + u" de pago"_s;
}

void TFrWaysPay::done(int result)
{
    // Grid, records and fields are emptied together, so no row is left without its record.
    ListEditor::done(result);
    SgList->setRows({});
    m_records.clear();
    cleanFields();
}
