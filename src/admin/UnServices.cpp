#include "admin/UnServices.h"

#include "data/Messages.h"

#include <QGroupBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const ListEditor::Texts kTexts{
    .noun = u"servicio"_s,
    .masculine = true,
    .countNoun = u" servicio"_s,
    .plural = u"s"_s,
    .observing = QString(),
    .modifying = QString(),
    .adding = QString(),
};

} // namespace

TFrServices::TFrServices(Database &db, Messages &messages, QWidget *parent)
    : ListEditor(db, messages, kTexts, {{u"Descripcion"_s, Grid::Kind::Text}}, false, parent)
{
    setObjectName(u"FrServices"_s);
    setWindowTitle(u"Tipos de servicio"_s);
    resize(360, 400);
    PnAddEditDel->setObjectName(u"PnAddEditDel1"_s);
    // the description is typed in a dialog: no fields, no save or cancel
    GbFields->hide();
    for (QToolButton *button : {BtnAdd, BtnEdit})
        disconnect(button, &QToolButton::clicked, this, nullptr);
    connect(BtnAdd, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Add); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Modify); });
}

QList<QStringList> TFrServices::readRecords()
{
    m_records = Services::load(db());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const TService &service : std::as_const(m_records))
        rows.append({service.description});
    return rows;
}

qint32 TFrServices::recordId(int row) const
{
    return m_records.value(row).id;
}

void TFrServices::BtnClick(EditAction action)
{
    const bool adding = action == EditAction::Add;
    if (!adding && action != EditAction::Modify)
        return;
    const int row = selectedRow();
    if (!adding && row < 0)
        return;
    const QString caption = adding ? u"Agregando servicio"_s : u"Modificando servicio"_s;
    state().idCurrent = adding ? 0 : recordId(row);
    QString proposed = adding ? QString() : m_records.at(row).description;
    for (;;) {
        const std::optional<QString> typed = messages().askText(caption, u"Descripción"_s, proposed);
        if (!typed)
            return;
        const QString description = Services::cleanDescription(*typed);
        if (description.isEmpty())
            continue;
        if (Services::isDescriptionTaken(db(), description, state().idCurrent)) {
            popup(Services::kDescriptionTaken);
            proposed = description;
            continue;
        }
        if (const std::optional<qint32> id = Services::save(db(), {state().idCurrent, description}))
            state().idCurrent = *id;
        loadList();
        return;
    }
}

bool TFrServices::removeRecord(qint32 id)
{
    return Services::remove(db(), id);
}

void TFrServices::done(int result)
{
    ListEditor::done(result);
    SgList->setRows({});
    m_records.clear();
}
