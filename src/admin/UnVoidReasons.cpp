#include "admin/UnVoidReasons.h"

#include "data/Messages.h"

#include <QGroupBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const ListEditor::Texts kTexts{
    .noun = u"motivo"_s,
    .masculine = true,
    .countNoun = u" motivo"_s,
    .plural = u"s"_s,
    .observing = QString(),
    .modifying = QString(),
    .adding = QString(),
};

} // namespace

TFrVoidReasons::TFrVoidReasons(Database &db, Messages &messages, QWidget *parent)
    : ListEditor(db, messages, kTexts, {{u"Descripción"_s, Grid::Kind::Text}}, false, parent)
{
    setObjectName(u"FrVoidReasons"_s);
    setWindowTitle(u"Motivos"_s);
    resize(560, 400);
    SgList->setStretchColumn(0);
    // the description is typed in a dialog: no fields, no save or cancel
    GbFields->hide();
    for (QToolButton *button : {BtnAdd, BtnEdit})
        disconnect(button, &QToolButton::clicked, this, nullptr);
    connect(BtnAdd, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Add); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Modify); });
}

QList<QStringList> TFrVoidReasons::readRecords()
{
    m_records = VoidReasons::load(db());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const VoidReasons::Reason &reason : std::as_const(m_records))
        rows.append({reason.description});
    return rows;
}

qint32 TFrVoidReasons::recordId(int row) const
{
    return m_records.value(row).id;
}

void TFrVoidReasons::BtnClick(EditAction action)
{
    const bool adding = action == EditAction::Add;
    if (!adding && action != EditAction::Modify)
        return;
    const int row = selectedRow();
    if (!adding && row < 0)
        return;
    const QString caption = adding ? u"Agregando motivo"_s : u"Modificando motivo"_s;
    state().idCurrent = adding ? 0 : recordId(row);
    QString proposed = adding ? QString() : m_records.at(row).description;
    for (;;) {
        const std::optional<QString> typed = messages().askText(caption, u"Descripción"_s, proposed);
        if (!typed)
            return;
        const QString description = VoidReasons::cleanDescription(*typed);
        if (description.isEmpty()) {
            popup(VoidReasons::kEmptyDescription);
            proposed.clear();
            continue;
        }
        if (VoidReasons::isDescriptionTaken(db(), description, state().idCurrent)) {
            popup(VoidReasons::kDescriptionTaken);
            proposed = description;
            continue;
        }
        if (const std::optional<qint32> id = VoidReasons::save(db(), {state().idCurrent, description}))
            state().idCurrent = *id;
        loadList();
        return;
    }
}

bool TFrVoidReasons::removeRecord(qint32 id)
{
    return VoidReasons::remove(db(), id);
}

void TFrVoidReasons::done(int result)
{
    ListEditor::done(result);
    SgList->setRows({});
    m_records.clear();
}
