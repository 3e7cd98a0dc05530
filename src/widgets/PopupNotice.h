#pragma once

#include <QFrame>

class QLabel;

// PopMain: the short notice shown over a window for validation failures; the
// main window hides it again after a while.
class PopupNotice final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopupNotice)

public:
    explicit PopupNotice(QWidget *parent = nullptr);

    QString title() const;
    QString text() const;
    void setText(const QString &text);
    void setTextFont(const QFont &font);

    // Shows the notice centred on a screen rectangle.
    void showOver(const QRect &over);
    // Where the notice's top-left corner goes for a rectangle and a size.
    static QPoint positionFor(const QRect &over, const QSize &size);

private:
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
};
