#pragma once

#include "admin/SettingsEditor.h"

class ChangeNotifier;
class PictureField;
class QLineEdit;

// TFrBusinessData, "Datos del negocio": the business's name, address, RFC,
// phone and logo, as the account ticket prints them. A save has the main
// window show the new name in its caption and the new logo at once.
class TFrBusinessData final : public SettingsEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrBusinessData)

public:
    TFrBusinessData(Database &db, Messages &messages, ChangeNotifier &notifier, QWidget *parent = nullptr);

    QLineEdit *EdBusinessName = nullptr;
    QLineEdit *EdStreetAndNumber = nullptr;
    QLineEdit *EdSuburb = nullptr;
    QLineEdit *EdCp = nullptr;
    QLineEdit *EdTown = nullptr;
    QLineEdit *EdRfc = nullptr;
    QLineEdit *EdPhone = nullptr;
    PictureField *ImgLogo = nullptr;

protected:
    void load() override;
    std::optional<Refusal> validate() override;
    bool store() override;
    QWidget *firstField() const override;

private:
    ChangeNotifier &m_notifier;
};
