#pragma once

#include <QByteArray>
#include <QLabel>

#include <functional>

class QToolButton;

// The picture of a record in an editor: 100 × 100, the picture scaled into
// it for display only. While enabled, a click chooses a file (through the
// chooser it is given) and the clear button ("Limpiar") takes the picture
// away; either marks it changed. What is stored is the chosen file's bytes as
// PictureFile keeps them (its own format, scaled down when huge); a file that
// is not a picture is refused with the message the chooser's caller shows.
class PictureField final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureField)

public:
    // choose: a file name picked by the user (empty when cancelled).
    // refuse: shows why a chosen file was not taken.
    PictureField(const QString &name, std::function<QString()> choose, std::function<void(const QString &)> refuse,
                 QWidget *parent = nullptr);

    // The stored bytes shown (empty: no picture). Not a change.
    void setPicture(const QByteArray &bytes);
    QByteArray picture() const { return m_bytes; }
    bool hasPicture() const { return !m_bytes.isEmpty(); }
    // Chosen or cleared since the last setPicture.
    bool isChanged() const { return m_changed; }

    // The click of an enabled field: a file chosen and taken.
    void choose();
    void clear();

    QToolButton *BtnDelImage = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The picture in its own colours, also while disabled (a label would grey it).
    void paintEvent(QPaintEvent *event) override;

private:
    void showPicture();

    std::function<QString()> m_choose;
    std::function<void(const QString &)> m_refuse;
    QByteArray m_bytes;
    bool m_changed = false;
};
