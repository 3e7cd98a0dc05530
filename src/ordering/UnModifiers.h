#pragma once

#include "ordering/Modifiers.h"

#include <QDialog>

class Messages;
class QLabel;
class QPushButton;
class QVBoxLayout;

// TFrModifiers, "Opciones del artículo": the choices of an article in one
// touch-sized panel, the required groups first, each option a button
// ("Extra queso +$15.00") that stays pressed when chosen. A group of one
// choice works as a set of radio buttons; a group of several stops taking
// options at its most. "Aceptar" checks the choice (Modifiers::check) and
// says what is missing over the panel; "Cancelar" adds nothing.
class TFrModifiers final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrModifiers)

public:
    explicit TFrModifiers(Messages &messages, QWidget *parent = nullptr);

    // The article's name and its groups, nothing chosen.
    void setArticle(const QString &description, const QList<Modifiers::Group> &groups);
    // The options chosen, in the groups' order.
    QList<qint32> chosen() const;
    // The option's button, by the option's id (for tests).
    QPushButton *optionButton(qint32 idOption) const;

    void BtnOkClick();

    QLabel *PnArticle = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The options' buttons, as high as a finger needs.
    static constexpr int kOptionHeight = 48;

private:
    Messages &m_messages;
    QList<Modifiers::Group> m_groups;
    QWidget *m_groupsPanel = nullptr;
    QVBoxLayout *m_groupsLayout = nullptr;
    QList<QPushButton *> m_buttons; // every option's, by the groups' order
};
