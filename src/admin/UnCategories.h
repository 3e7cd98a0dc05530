#pragma once

#include "admin/Categories.h"
#include "admin/ListEditor.h"

class ChangeNotifier;
class PictureField;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// TFrCategories, "Categorías": the categories of the menu with their colour,
// where their articles are ordered (kitchen or bar), their availability and
// their picture. A category still used by articles is not deleted. Once
// something was saved or deleted, closing the window has the menu rebuilt.
class TFrCategories final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrCategories)

public:
    TFrCategories(Database &db, Messages &messages, ChangeNotifier &notifier, QWidget *parent = nullptr);

    const QList<TCategory> &records() const { return m_records; }

    // The chosen colour's name to the log.
    void CbColorsChange();
    // The colour name the drop-down stands for: the entry chosen, or the
    // stored text when it names none of them (kept as it is).
    QString colourName() const;

    QLineEdit *EdDescription = nullptr;
    QComboBox *CbColors = nullptr;
    QGroupBox *RgOrder = nullptr;
    QRadioButton *RgOrderKitchen = nullptr; // "Cocina", index 0
    QRadioButton *RgOrderBar = nullptr;     // "Bar", index 1
    QCheckBox *ChkIsAvailable = nullptr;
    PictureField *ImgCategory = nullptr;

protected:
    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override;
    void loadFields(int row) override;
    QWidget *firstField() const override;
    std::optional<Refusal> validate() override;
    std::optional<qint32> store(bool adding, qint32 idCurrent) override;
    QString deleteRefused(int row) const override;
    bool removeRecord(qint32 id) override;

    void showEvent(QShowEvent *event) override;

public:
    // FormClose: the list let go, and the menu rebuilt when it changed.
    void done(int result) override;

private:
    void showColour(const QString &text);

    Database &m_database;
    ChangeNotifier &m_notifier;
    QList<TCategory> m_records;
    QString m_unlistedColour; // a stored colour text that names none of the entries
    bool m_menuChanged = false;
};
