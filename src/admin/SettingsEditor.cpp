/*
 * Drives a one-record window that is either observing or modifying. BtnClick makes each change of
 * state, then applyLook sets the buttons, the fields and the status text from state().isEditing().
 * Opening the window takes the same path as cancelling, so it starts observing with the record
 * just read. The subclass fills in load, validate and store.
 */
#include "admin/SettingsEditor.h"

#include "data/Messages.h"
#include "widgets/WindowLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const auto kObserving = u"Observando configuración."_s;
const auto kModifying = u"Modificando configuración."_s;

} // namespace

// The record is not read here: load is pure virtual and the subclass is not built yet, so the
// first read waits for FormShow.
SettingsEditor::SettingsEditor(Database &db, Messages &messages, QWidget *parent) : EditorDialog(db, messages, parent)
{
    PnTop = new QWidget(this);
    PnTop->setObjectName(u"PnTop"_s);
    BtnEdit = speedButton(u"BtnEdit"_s, u"Modificar"_s, u"Modificar"_s, PnTop);
    BtnSave = speedButton(u"BtnSave"_s, u"Guardar"_s, u"Guardar"_s, PnTop);
    BtnCancel = speedButton(u"BtnCancel"_s, u"Cancelar"_s, u"Cancelar"_s, PnTop);
    auto *top = new QHBoxLayout(PnTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    top->addWidget(BtnEdit);
    top->addWidget(BtnSave);
    top->addWidget(BtnCancel);
    SbConfig = new QLabel(this);
    SbConfig->setObjectName(u"SbConfig"_s);
    SbConfig->setAlignment(Qt::AlignCenter);
    SbConfig->setFrameShape(QFrame::StyledPanel);
    SbConfig->setMinimumHeight(22);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnTop);
    layout->addWidget(fieldsPanel(), 1);
    layout->addWidget(SbConfig);

    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Modify); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Save); });
    connect(BtnCancel, &QToolButton::clicked, this, [this] { BtnClick(EditAction::Cancel); });
}

SettingsEditor::~SettingsEditor() = default;

void SettingsEditor::FormShow()
{
    BtnClick(EditAction::Cancel);
}

void SettingsEditor::applyLook()
{
    const bool modifying = state().isEditing();
    BtnEdit->setVisible(!modifying);
    BtnSave->setVisible(modifying);
    BtnCancel->setVisible(modifying);
    setFieldsEnabled(modifying);
    SbConfig->setText(modifying ? kModifying : kObserving);
}

void SettingsEditor::BtnClick(EditAction action)
{
    switch (action) {
    case EditAction::Save:
        if (!state().isEditing())
            return;
        // validate runs only when unstorableText has nothing to refuse. A refusal, like a failed
        // store, returns before the state changes, so the window stays modifying.
        if (refused(unstorableText()) || refused(validate()))
            return;
        if (!store())
            return;
        // the fields keep what was just written
        state().apply(EditAction::Save);
        break;
    case EditAction::Cancel:
        state().apply(EditAction::Cancel);
        load();
        break;
    case EditAction::Modify:
        state().apply(EditAction::Modify);
        break;
    case EditAction::Add:
        return; // one record: nothing to add
    }
    // Reached only when the action went through, so buttons and fields always match the new state.
    applyLook();
    focusFirstField();
}
