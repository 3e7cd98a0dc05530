#pragma once

#include "admin/DescriptionEditor.h"

// TFrServices, "Tipos de servicio": the types of service an account can have
// (Services), each typed in an input dialog.
class TFrServices final : public DescriptionEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrServices)

public:
    TFrServices(Database &db, Messages &messages, QWidget *parent = nullptr);
};
