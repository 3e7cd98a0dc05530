#pragma once

#include "admin/DescriptionEditor.h"

// TFrVoidReasons, "Motivos": the reasons a waiter chooses from when a sent
// item is voided or an account cancelled (VoidReasons), each typed in an
// input dialog.
class TFrVoidReasons final : public DescriptionEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrVoidReasons)

public:
    TFrVoidReasons(Database &db, Messages &messages, QWidget *parent = nullptr);
};
