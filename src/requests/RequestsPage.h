#pragma once

#include <QWidget>

class DaysUserFilter;
class Grid;
class PagedGrid;
class QSplitter;
class QToolButton;

// TabKitchen or TabBar: the days and user along the top with the request's
// buttons, the requests on the left and the items of the selected one on the
// right. name is "Kitchen" or "Bar": the controls are named after it
// (SgKitchen, BtnPrintBar, ...).
class RequestsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequestsPage)

public:
    explicit RequestsPage(const QString &name, QWidget *parent = nullptr);

    // The row of the grid's current index, -1 when none.
    int selectedRow() const;

    DaysUserFilter *Filter = nullptr;
    QToolButton *BtnDel = nullptr;
    QToolButton *BtnCancel = nullptr;
    QToolButton *BtnPrint = nullptr;
    QSplitter *Splitter = nullptr;
    PagedGrid *SgRequests = nullptr;
    Grid *SgItems = nullptr;
};
