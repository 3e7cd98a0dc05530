/*
 * Runs a list window whose records are typed in an input dialog instead of fields. readRecords
 * fills m_records and builds the grid's rows in the same order, so a row number serves as an index
 * in recordId and BtnClick. BtnClick asks for a description, cleans it, checks it and saves it,
 * then calls loadList. It never changes the editor's mode; it only writes idCurrent, which the
 * checks and the save read.
 */
#include "admin/DescriptionEditor.h"

#include "data/Messages.h"
#include "data/StorableText.h"

#include <QGroupBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

DescriptionEditor::DescriptionEditor(Database &db, Messages &messages, const Config &config, QWidget *parent)
    : ListEditor(db, messages, config.texts, {{config.column, Grid::Kind::Text}}, false, parent), m_config(config)
{
    setObjectName(config.objectName);
    setWindowTitle(config.title);
    resize(config.size);
    PnAddEditDel->setObjectName(config.stripName);
    if (config.stretchColumn)
        SgList->setStretchColumn(0);
    // the description is typed in a dialog: no fields, no save or cancel
    GbFields->hide();
    // Drops every connection from these two buttons to this window, those made by the base class
    // included. It has to come before the connects below, which it would otherwise remove too.
    for (QToolButton *button : {BtnAdd, BtnEdit})
        disconnect(button, &QToolButton::clicked, this, nullptr);
    connect(BtnAdd, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Add); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Modify); });
}

QList<QStringList> DescriptionEditor::readRecords()
{
    m_records = m_config.table.load(db());
    QList<QStringList> rows;
    rows.reserve(m_records.size());
    for (const DescriptionTable::Record &record : std::as_const(m_records))
        rows.append({record.description});
    return rows;
}

qint32 DescriptionEditor::recordId(int row) const
{
    // value gives a default record, id 0, for a row out of range, such as -1 when nothing is
    // selected.
    return m_records.value(row).id;
}

void DescriptionEditor::BtnClick(EditAction action)
{
    const bool adding = action == EditAction::Add;
    if (!adding && action != EditAction::Modify)
        return;
    const int row = selectedRow();
    // Modifying needs a selected row: at(row) below does not accept a negative index.
    if (!adding && row < 0)
        return;
    const QString caption = adding ? m_config.adding : m_config.modifying;
    // Set before the checks: renaming record 7 to its own description is not a clash because 7 is
    // left out, while 0 makes save insert.
    state().idCurrent = adding ? 0 : recordId(row);
    QString proposed = adding ? QString() : m_records.at(row).description;
    for (;;) {
        const std::optional<QString> typed = messages().askText(caption, u"Descripción"_s, proposed);
        if (!typed)
            return;
        const QString description = m_config.table.cleanDescription(*typed);
        // Without a message configured, the dialog comes back with the same proposal as before;
        // with one, it comes back empty.
        if (description.isEmpty()) {
            if (!m_config.emptyDescription.isEmpty()) {
                popup(m_config.emptyDescription);
                proposed.clear();
            }
            continue;
        }
        // Checked on the cleaned text, so characters cut off by the length limit are not refused,
        // and before the text is sent to the database. The refused text is proposed again to be
        // corrected.
        if (const QString characters = StorableText::unstorable(description); !characters.isEmpty()) {
            popup(StorableText::refusal(u"Descripción"_s, characters));
            proposed = description;
            continue;
        }
        if (m_config.table.isDescriptionTaken(db(), description, state().idCurrent)) {
            popup(m_config.descriptionTaken);
            proposed = description;
            continue;
        }
        // When the save fails idCurrent stays as it was, and the list is still read again and the
        // dialog closed.
        if (const std::optional<qint32> id = m_config.table.save(db(), {state().idCurrent, description}))
            state().idCurrent = *id;
        loadList();
        return;
    }
}

bool DescriptionEditor::removeRecord(qint32 id)
{
    return m_config.table.remove(db(), id);
}

void DescriptionEditor::done(int result)
{
    // The grid and m_records are emptied together, so no row is left pointing at a record that is
    // gone.
    ListEditor::done(result);
    SgList->setRows({});
    m_records.clear();
}
