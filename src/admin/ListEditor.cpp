/*
 * Builds the two halves of an editor window and moves it between observing, modifying and adding.
 * The buttons go through BtnClick(), which checks the action, changes the state and then adapts
 * the fields and the look; deleting has its own path in BtnDelClick(). Saving, deleting and
 * searching end in loadList(), which picks the row to select from state().idCurrent and
 * state().isSelectFirst, so these must be set before it is called. A search that falls due during
 * an edit is kept in m_searchPending until the edit ends.
 */
#include "admin/ListEditor.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/StorableText.h"
#include "widgets/WindowLook.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSearchDelayMs = 1000;

QLabel *statusPanel(const QString &name, QWidget *parent, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumHeight(22);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        font.setPixelSize(13);
        label->setFont(font);
    }
    return label;
}

} // namespace

// Only builds and connects the controls. The records are not read here, because readRecords() is
// pure virtual and the derived editor does not exist yet; the first load comes with FormShow().
ListEditor::ListEditor(Database &db, Messages &messages, const Texts &texts, const QList<Grid::Column> &columns,
                       bool search, QWidget *parent)
    : EditorDialog(db, messages, parent), m_texts(texts)
{

    auto *listGroup = new QWidget(this);
    PnAddEditDel = new QWidget(listGroup);
    PnAddEditDel->setObjectName(u"PnAddEditDel"_s);
    BtnAdd = speedButton(u"BtnAdd"_s, u"Agregar"_s, u"Agregar"_s, PnAddEditDel);
    BtnEdit = speedButton(u"BtnEdit"_s, u"Modificar"_s, u"Modificar"_s, PnAddEditDel);
    BtnDel = speedButton(u"BtnDel"_s, u"Eliminar"_s, u"Eliminar"_s, PnAddEditDel);
    auto *strip = new QHBoxLayout(PnAddEditDel);
    strip->setContentsMargins(0, 0, 0, 0);
    // Without a search, EdSearch and TmLoadList stay null, so code shared by all editors tests
    // them before use.
    if (search) {
        EdSearch = new QLineEdit(PnAddEditDel);
        EdSearch->setObjectName(u"EdSearch"_s);
        EdSearch->setPlaceholderText(u"Buscar"_s);
        EdSearch->setClearButtonEnabled(true);
        strip->addWidget(EdSearch, 1);
        TmLoadList = new QTimer(this);
        TmLoadList->setObjectName(u"TmLoadList"_s);
        TmLoadList->setSingleShot(true);
        TmLoadList->setInterval(kSearchDelayMs);
        // textEdited follows the user's editing but not a clear() from code, so FormShow() can
        // empty the box without starting a search.
        connect(EdSearch, &QLineEdit::textEdited, this, &ListEditor::EdSearchChange);
        connect(TmLoadList, &QTimer::timeout, this, &ListEditor::TmLoadListTimer);
        // Enter searches at once (and is the search's: the window has no default button)
        connect(EdSearch, &QLineEdit::returnPressed, this, [this] {
            if (TmLoadList->isActive())
                TmLoadListTimer();
        });
    } else {
        strip->addStretch();
    }
    strip->addWidget(BtnAdd);
    strip->addWidget(BtnEdit);
    strip->addWidget(BtnDel);

    SgList = new Grid(columns, listGroup);
    SgList->setObjectName(u"SgList"_s);
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).kind == Grid::Kind::Boolean)
            SgList->setPicture(c, notePicture());
    SbList = statusPanel(u"SbList"_s, listGroup, false);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(PnAddEditDel);
    listLayout->addWidget(SgList, 1);
    listLayout->addWidget(SbList);

    GbFields = new QGroupBox(this);
    GbFields->setObjectName(u"GbFields"_s);
    PnCancelSave = new QWidget(GbFields);
    PnCancelSave->setObjectName(u"PnCancelSave"_s);
    BtnSave = speedButton(u"BtnSave"_s, u"Guardar"_s, u"Guardar"_s, PnCancelSave);
    BtnCancel = speedButton(u"BtnCancel"_s, u"Cancelar"_s, u"Cancelar"_s, PnCancelSave);
    auto *saveStrip = new QHBoxLayout(PnCancelSave);
    saveStrip->setContentsMargins(0, 0, 0, 0);
    saveStrip->addStretch();
    saveStrip->addWidget(BtnSave);
    saveStrip->addWidget(BtnCancel);
    fieldsPanel()->setParent(GbFields);
    SbFields = statusPanel(u"SbFields"_s, GbFields, true);
    auto *fieldsLayout = new QVBoxLayout(GbFields);
    fieldsLayout->addWidget(PnCancelSave);
    fieldsLayout->addWidget(fieldsPanel(), 1);
    fieldsLayout->addWidget(SbFields);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(listGroup, 3);
    layout->addWidget(GbFields, 2);
    // the strips keep their room while hidden: "Modificar" does not move the
    // fields down (nor the list up) under the user's finger
    for (QWidget *strip : {PnAddEditDel, PnCancelSave}) {
        QSizePolicy policy = strip->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        strip->setSizePolicy(policy);
    }

    connect(BtnAdd, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Add); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Modify); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Save); });
    connect(BtnCancel, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Cancel); });
    connect(BtnDel, &QToolButton::clicked, this, &ListEditor::BtnDelClick);
    connect(SgList, &QTableWidget::currentCellChanged, this, [this] { SgListSelection(); });
}

ListEditor::~ListEditor() = default;

// Cancelling first takes a window that was left in the middle of an edit back to observing; the
// list is then read with the search box already empty.
void ListEditor::FormShow()
{
    BtnClick(EditAction::Cancel); // observing
    if (EdSearch) {
        EdSearch->clear();
        EdSearch->setFocus();
    }
    loadList();
}

QString ListEditor::modifyRefused(int) const
{
    return {};
}

QString ListEditor::deleteRefused(int) const
{
    return {};
}

void ListEditor::showDeleteRefused(const QString &refused)
{
    messages().showError(refused);
}

void ListEditor::entered(EditorState::Mode) {}

QGroupBox *ListEditor::groupList(const QString &title, const QString &name)
{
    QWidget *list = SgList->parentWidget();
    auto *group = new QGroupBox(title, this);
    group->setObjectName(name);
    // replaceWidget() hands back the layout item that held the list, and the caller has to delete
    // it. The list widget itself lives on and moves into the group below.
    delete layout()->replaceWidget(list, group);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list);
    return group;
}

void ListEditor::listLoaded(qsizetype) {}

QString ListEditor::countText(qsizetype count) const
{
    return countCaption(count, m_texts.countNoun, m_texts.plural);
}

QString ListEditor::searchText() const
{
    // what no stored text can hold is not looked for (the server would refuse the search)
    return EdSearch ? StorableText::withoutUnstorable(EdSearch->text()) : QString();
}

int ListEditor::selectedRow() const
{
    const int row = SgList->currentRow();
    return row >= 0 && row < SgList->rowCount() ? row : -1;
}

void ListEditor::applyLook()
{
    const EditorState::Look look = EditorState::look(state().mode());
    PnAddEditDel->setVisible(look.listButtons);
    PnCancelSave->setVisible(look.saveCancel);
    SgList->setEnabled(look.listEnabled);
    setFieldsEnabled(look.fieldsEnabled);
}

void ListEditor::showSelected()
{
    const int row = selectedRow();
    if (row >= 0)
        loadFields(row);
    else
        cleanFields();
}

// Works in three stages: refuse what may not happen now, carry out the action and change the
// state, then set up the fields for the resulting mode. A refusal returns before the state
// changes, so what was typed stays.
void ListEditor::BtnClick(EditAction action)
{
    if (action == EditAction::Save) {
        if (!state().isEditing())
            return;
        // The second check runs only when the first finds nothing, so the user is told of one
        // problem at a time.
        if (refused(unstorableText()) || refused(validate()))
            return;
    }
    if (action == EditAction::Modify) {
        const int row = selectedRow();
        if (row < 0 || state().isEditing())
            return;
        if (const QString refused = modifyRefused(row); !refused.isEmpty()) {
            popup(refused);
            return;
        }
    }
    if (action == EditAction::Add && state().isEditing())
        return;

    if (action == EditAction::Save) {
        const std::optional<qint32> id = store(state().isAdding(), state().idCurrent);
        if (!id)
            return; // the database's box was shown; what was typed stays
        // The id has to be set before loadList(), which looks for it. If a new record is stored as
        // 57, the row whose recordId() is 57 gets selected; if the current search leaves it out,
        // no row is.
        state().idCurrent = *id;
        state().apply(action);
        loadList();
    } else if (action == EditAction::Cancel) {
        state().apply(action);
        if (m_searchPending) {
            // the search typed before the edit: the record modified stays
            // selected when it is found, else the first row, as a search does
            state().isSelectFirst = state().idCurrent == 0;
            loadList();
        }
        else
            showSelected();
    } else {
        state().apply(action);
    }
    if (state().isEditing() && TmLoadList && TmLoadList->isActive()) {
        // a search typed just before "Modificar" or "Agregar" waits for the
        // edit to end: loading now would overwrite the fields being edited
        TmLoadList->stop();
        m_searchPending = true;
    }

    switch (state().mode()) {
    case EditorState::Mode::Observing:
        SbFields->setText(m_texts.observing);
        break;
    case EditorState::Mode::Modifying:
        // The id is taken from the row when the edit begins, so store() writes this record
        // whatever the list does later.
        state().idCurrent = recordId(selectedRow());
        SbFields->setText(m_texts.modifying);
        break;
    case EditorState::Mode::Adding:
        state().idCurrent = 0;
        cleanFields();
        SbFields->setText(m_texts.adding);
        break;
    }
    // The look comes before the focus, since Qt gives no focus to a disabled widget. entered()
    // runs last, so an editor's own changes have the final word.
    applyLook();
    focusFirstField();
    entered(state().mode());
}

// The row to select is decided in order of weight: a remembered idCurrent wins, then the first row
// if isSelectFirst is set, and otherwise the row number selected before. isSelectFirst serves one
// load only, and so does idCurrent unless keepsIdCurrent() says otherwise.
void ListEditor::loadList()
{
    m_searchPending = false;
    const QList<QStringList> rows = readRecords();
    BtnEdit->setVisible(!rows.isEmpty());
    BtnDel->setVisible(!rows.isEmpty() && mayDelete());
    // Must be read before setRows() replaces the rows it refers to.
    const int previous = selectedRow();
    {
        // Filling the grid changes its current cell, which would run SgListSelection() on a
        // half-updated list. With the signals blocked, the fields are loaded once, by
        // showSelected() below.
        const QSignalBlocker quiet(SgList);
        SgList->setRows(rows);
        int row = previous;
        if (state().isSelectFirst) {
            state().isSelectFirst = false;
            row = 0;
        }
        const bool remembered = state().idCurrent != 0;
        if (remembered) {
            row = -1;
            for (int r = 0; r < rows.size(); ++r)
                if (recordId(r) == state().idCurrent)
                    row = r;
            if (!keepsIdCurrent())
                state().idCurrent = 0;
        }
        // the remembered record gone from the list (deleted meanwhile, or
        // outside the search): nothing selected, rather than another record
        if (row < 0 && !rows.isEmpty() && !remembered)
            row = 0;
        // Keeps the row inside a list that became shorter: row 4 of a list that now has 3 rows
        // becomes 2. With an empty list it becomes -1, which clears the current cell.
        row = std::min(row, int(rows.size()) - 1);
        SgList->setCurrentCell(row, row >= 0 ? 0 : -1);
        if (row >= 0)
            SgList->selectRow(row);
    }
    showSelected();
    SbList->setText(countText(rows.size()));
    listLoaded(rows.size());
}

void ListEditor::SgListSelection()
{
    db().log().append(u"SgListSelection(Row: %1)"_s.arg(selectedRow() + 1));
    // During an edit the fields hold what the user typed, so a change of selection must not load a
    // record over them.
    if (!state().isEditing())
        showSelected();
}

void ListEditor::BtnDelClick()
{
    const int row = selectedRow();
    if (row < 0 || state().isEditing() || !mayDelete())
        return;
    if (const QString refused = deleteRefused(row); !refused.isEmpty()) {
        showDeleteRefused(refused);
        return;
    }
    if (!confirmDelete(messages(), m_texts.noun, m_texts.masculine))
        return;
    removeRecord(recordId(row));
    // With no remembered id, loadList() falls back on the row number, so the record after the
    // deleted one gets selected, or the new last one if the deleted record was at the end.
    state().idCurrent = 0;
    loadList();
}

// An emptied box shows the full list at once; any other text waits for the timer, so the database
// is not asked at every keystroke.
void ListEditor::EdSearchChange()
{
    if (searchText().isEmpty()) {
        TmLoadList->stop();
        loadList();
        return;
    }
    TmLoadList->start(); // restarted by every keystroke
}

void ListEditor::TmLoadListTimer()
{
    // The single-shot timer has already stopped when it fires by itself; this is for Enter, which
    // calls here while it still runs and would otherwise cause a second load.
    TmLoadList->stop();
    if (state().isEditing()) {
        m_searchPending = true;
        return;
    }
    state().isSelectFirst = true;
    loadList();
}
