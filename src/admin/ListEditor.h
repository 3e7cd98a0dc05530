#pragma once

#include "admin/EditorDialog.h"
#include "widgets/Grid.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

// The window of a master-data editor: the records in a list on the left with
// "Agregar", "Modificar", "Eliminar" (and a search box), the selected
// record's fields on the right with "Guardar" and "Cancelar", and the state
// machine between them (EditorState). An editor says what its records are
// and how they are read, checked, written and deleted; this class does the
// rest, the same way in every editor.
class ListEditor : public EditorDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListEditor)

public:
    // The words of an editor.
    struct Texts
    {
        QString noun; // of the delete confirmation: "usuario"
        bool masculine = true;
        QString countNoun; // of the count caption, with its leading blank: " usuario"
        QString plural;    // "s"
        QString observing; // the fields' status texts
        QString modifying;
        QString adding;
    };

    ~ListEditor() override;

    Texts texts() const { return m_texts; }

    // What the buttons, the list and the search box do.
    void FormShow() override;
    void BtnClick(EditAction action);
    void BtnDelClick();
    void SgListSelection();
    void EdSearchChange();
    void TmLoadListTimer();
    // Reads the records again: the row of idCurrent (or the first, after a
    // search) is selected and shown.
    void loadList();
    // The search box's text (empty without one).
    QString searchText() const;
    // The row selected in the list, -1 when none.
    int selectedRow() const;

    QWidget *PnAddEditDel = nullptr;
    QLineEdit *EdSearch = nullptr; // only in the editors that search
    QToolButton *BtnAdd = nullptr;
    QToolButton *BtnEdit = nullptr;
    QToolButton *BtnDel = nullptr;
    Grid *SgList = nullptr;
    QLabel *SbList = nullptr;
    QGroupBox *GbFields = nullptr;
    QWidget *PnCancelSave = nullptr;
    QToolButton *BtnSave = nullptr;
    QToolButton *BtnCancel = nullptr;
    QLabel *SbFields = nullptr;
    // 1000 ms after the last keystroke of a search, the list loads.
    QTimer *TmLoadList = nullptr;

protected:
    // search: the editor has a search box over its list.
    ListEditor(Database &db, Messages &messages, const Texts &texts, const QList<Grid::Column> &columns, bool search,
               QWidget *parent);

    // What an editor says. Its records, read again, as the list's rows.
    virtual QList<QStringList> readRecords() = 0;
    virtual qint32 recordId(int row) const = 0;
    virtual void cleanFields() = 0;
    virtual void loadFields(int row) = 0;
    QWidget *firstField() const override = 0;
    virtual std::optional<Refusal> validate() = 0;
    // Inserts (adding) or updates the record idCurrent; its id, or nothing
    // when the database failed (its box was shown; the window stays in its
    // state with what was typed).
    virtual std::optional<qint32> store(bool adding, qint32 idCurrent) = 0;
    // A record that may not be modified or deleted: the error shown (empty:
    // allowed).
    virtual QString modifyRefused(int row) const;
    virtual QString deleteRefused(int row) const;
    // How a refused delete is told: the error box, unless the editor says
    // otherwise.
    virtual void showDeleteRefused(const QString &refused);
    // Deletes (or marks deleted) a record; false when the database failed.
    virtual bool removeRecord(qint32 id) = 0;
    // After the pattern's own steps of an action (the editor's own controls).
    virtual void entered(EditorState::Mode mode);
    // idCurrent stays after a load, so the window opens on the record saved last.
    virtual bool keepsIdCurrent() const { return false; }
    // The count caption under the list: the number, the noun and its plural
    // ending (editors whose noun has more words say their own).
    virtual QString countText(qsizetype count) const;
    // Whether the user may delete records here (the delete button shows only
    // then, and its click is refused otherwise).
    virtual bool mayDelete() const { return true; }
    // After every load of the list, with the number of records read.
    virtual void listLoaded(qsizetype count);
    // The list, its buttons and its count in a titled group (the editors whose
    // design has one).
    QGroupBox *groupList(const QString &title, const QString &name);

private:
    void applyLook();
    void showSelected();

    Texts m_texts;
    // A search was typed but not loaded yet when an edit began.
    bool m_searchPending = false;
};
