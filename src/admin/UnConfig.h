#pragma once

#include "admin/SettingsEditor.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

// TFrConfig, "Configuración general": on which tables a user may open an
// account, and which buttons of the open account every user sees. The
// program reads them where it applies them, so a save counts from their next
// use.
class TFrConfig final : public SettingsEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrConfig)

public:
    explicit TFrConfig(Database &db, Messages &messages, QWidget *parent = nullptr);

    // The chosen item of the opening rule, -1 when none is.
    int optionIndex() const;
    void setOptionIndex(int index);

    QGroupBox *RgOptionOpeningAccount = nullptr;
    QList<QRadioButton *> RgOptionItems; // by index
    QGroupBox *GbShowButtons = nullptr;
    QCheckBox *ChkIsShowButtonCancelAccount = nullptr;
    QCheckBox *ChkIsShowButtonEditItem = nullptr;
    QCheckBox *ChkIsShowButtonRemoveItem = nullptr;

protected:
    void load() override;
    bool store() override;
    QWidget *firstField() const override;

private:
    QButtonGroup *m_options = nullptr;
};
