#pragma once

#include "admin/DescriptionTable.h"
#include "admin/ListEditor.h"

#include <QSize>

// The window of a table of descriptions (DescriptionTable): a description is
// typed in an input dialog when adding or modifying, so the window has no
// fields and is always browsing. Each such window is this one with its own
// names and texts.
class DescriptionEditor : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DescriptionEditor)

public:
    // What makes one window of descriptions: its table, its names and its
    // texts as shown.
    struct Config
    {
        const DescriptionTable &table;
        QString objectName;
        QString title;
        QSize size;
        QString column; // the list's one column
        Texts texts;
        QString adding; // the input dialog's captions
        QString modifying;
        // Said when only blanks were typed; empty: the dialog is asked again
        // without a word.
        QString emptyDescription;
        QString descriptionTaken;
        // The add / modify / delete strip's object name.
        QString stripName = QStringLiteral("PnAddEditDel");
        // The column takes the list's whole width.
        bool stretchColumn = false;
    };

    const QList<DescriptionTable::Record> &records() const { return m_records; }

    // "Agregar" and "Modificar": the description asked until it is usable
    // (not blank, not another record's) or the dialog is cancelled.
    void BtnClick(EditAction action);

    // FormClose: the list let go; the next show reads it again.
    void done(int result) override;

protected:
    DescriptionEditor(Database &db, Messages &messages, const Config &config, QWidget *parent);

    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override {}
    void loadFields(int) override {}
    QWidget *firstField() const override { return nullptr; }
    std::optional<Refusal> validate() override { return std::nullopt; }
    std::optional<qint32> store(bool, qint32) override { return std::nullopt; }
    bool removeRecord(qint32 id) override;
    bool keepsIdCurrent() const override { return true; }

private:
    Config m_config;
    QList<DescriptionTable::Record> m_records;
};
