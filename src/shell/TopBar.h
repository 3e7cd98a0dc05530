#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;

// PnTop, the main window's top bar: a button for each section, left to
// right, down while its section shows, and the business logo in the rest.
class TopBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TopBar)

public:
    explicit TopBar(QWidget *parent = nullptr);

    QLabel *ImgLogoTop = nullptr;

    // The button of the page shown down, the others up.
    void setCurrentPage(int page);

signals:
    // A section button was clicked (the page shown or another).
    void pageClicked(int page);
    void logoClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // the buttons, by the page they show
    QButtonGroup *m_buttons = nullptr;
};
