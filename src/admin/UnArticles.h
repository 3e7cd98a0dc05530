#pragma once

#include "admin/Articles.h"
#include "admin/ListEditor.h"

class ChangeNotifier;
class PictureField;
class QCheckBox;
class QComboBox;
class QLineEdit;

// TFrArticles, "Artículos": the articles of the menu, searched as the
// administrator types, with their category, price, availability and
// picture. Closing after a change rebuilds the menu.
class TFrArticles final : public ListEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrArticles)

public:
    TFrArticles(Database &db, Messages &messages, ChangeNotifier &notifier, QWidget *parent = nullptr);

    const QList<Articles::Article> &records() const { return m_records; }
    bool isMenuChanged() const { return m_menuChanged; }

    void BtnCleanCategoryClick();

    QLineEdit *EdDescription = nullptr;
    QComboBox *CbCategories = nullptr;
    QToolButton *BtnCleanCategory = nullptr;
    PictureField *ImgArticle = nullptr;
    QLineEdit *EdPrice = nullptr;
    QCheckBox *ChkIsAvailable = nullptr;

protected:
    QList<QStringList> readRecords() override;
    qint32 recordId(int row) const override;
    void cleanFields() override;
    void loadFields(int row) override;
    QWidget *firstField() const override;
    void setFieldsEnabled(bool enabled) override;
    std::optional<Refusal> validate() override;
    std::optional<qint32> store(bool adding, qint32 idCurrent) override;
    bool removeRecord(qint32 id) override;
    void entered(EditorState::Mode mode) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    ChangeNotifier &m_notifier;
    QList<Articles::Article> m_records;
    QList<Articles::Category> m_categories; // behind CbCategories, in its order
    bool m_menuChanged = false;
};
