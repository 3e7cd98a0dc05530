/*
 * Keeps a record's picture as bytes, apart from the scaled pixmap shown for it. Loading a record
 * resets the change flag, while choosing or clearing sets it. Each of these, like a change of the
 * enabled state, ends in showPicture, which brings pixmap, clear button and cursor in line with
 * the bytes.
 */
#include "widgets/PictureField.h"

#include "data/PictureFile.h"
#include "widgets/WindowLook.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSide = 100;

} // namespace

PictureField::PictureField(const QString &name, std::function<QString()> choose,
                           std::function<void(const QString &)> refuse, QWidget *parent)
    : QLabel(parent), m_choose(std::move(choose)), m_refuse(std::move(refuse))
{
    setObjectName(name);
    setFixedSize(kSide, kSide);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setToolTip(u"Clic para elegir una imagen"_s);
    BtnDelImage = speedButton(u"BtnDelImage"_s, u"Limpiar"_s, u"Limpiar"_s, parent);
    BtnDelImage->hide();
    // its room kept: the fields do not move when it shows
    QSizePolicy policy = BtnDelImage->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    BtnDelImage->setSizePolicy(policy);
    connect(BtnDelImage, &QToolButton::clicked, this, &PictureField::clear);
}

void PictureField::setPicture(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_changed = false;
    showPicture();
}

void PictureField::showPicture()
{
    QPixmap pixmap;
    // The label's 100 pixels less 4 leave 96 each way, so a 400 × 200 picture is shown at 96 × 48.
    // Bytes that cannot be decoded show nothing but still count as a picture, so the clear button
    // stays available.
    if (!m_bytes.isEmpty() && pixmap.loadFromData(m_bytes))
        setPixmap(pixmap.scaled(size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap({});
    // the clear button only while editing a record that has a picture
    BtnDelImage->setVisible(isEnabled() && hasPicture());
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PictureField::choose()
{
    if (!isEnabled() || !m_choose)
        return;
    const QString path = m_choose();
    if (path.isEmpty())
        return;
    const PictureFile file = PictureFile::read(path);
    // A refused file, like a cancelled choice, leaves the bytes and the change flag as they were.
    if (!file.error.isEmpty()) {
        if (m_refuse)
            m_refuse(file.error);
        return;
    }
    m_bytes = file.bytes;
    m_changed = true;
    showPicture();
}

void PictureField::clear()
{
    m_bytes.clear();
    m_changed = true;
    showPicture();
}

void PictureField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        choose();
    QLabel::mousePressEvent(event);
}

void PictureField::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The clear button and the cursor depend on the enabled state, so they are worked out again
    // here.
    if (event->type() == QEvent::EnabledChange)
        showPicture();
}

void PictureField::paintEvent(QPaintEvent *event)
{
    // QFrame's painting draws the frame alone; QLabel's would draw the pixmap too, greyed while
    // disabled.
    QFrame::paintEvent(event);
    const QPixmap shown = pixmap();
    if (shown.isNull())
        return;
    QRect place(QPoint(0, 0), shown.deviceIndependentSize().toSize());
    place.moveCenter(contentsRect().center());
    QPainter painter(this);
    painter.drawPixmap(place, shown);
}
