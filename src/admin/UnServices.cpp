/*
 * Sets up the editor for the types of service purely through the options handed to
 * DescriptionEditor: table, window title, size, column and messages. No behaviour is added here,
 * so a change in how the editor works belongs in the base.
 */
#include "admin/UnServices.h"

#include "admin/Services.h"

using namespace Qt::StringLiterals;

// The options are designated initialisers, which C++20 requires in the order the members are
// declared, so a further one has to be placed accordingly.
TFrServices::TFrServices(Database &db, Messages &messages, QWidget *parent)
    : DescriptionEditor(db, messages,
                        {
                            .table = Services::table(),
                            .objectName = u"FrServices"_s,
                            .title = u"Tipos de servicio"_s,
                            .size = {360, 400},
                            .column = u"Descripcion"_s,
                            .texts =
                                {
                                    .noun = u"servicio"_s,
                                    .masculine = true,
                                    .countNoun = u" servicio"_s,
                                    .plural = u"s"_s,
                                    .observing = QString(),
                                    .modifying = QString(),
                                    .adding = QString(),
                                },
                            .adding = u"Agregando servicio"_s,
                            .modifying = u"Modificando servicio"_s,
                            .emptyDescription = QString(), // blanks are asked again without a word
                            .descriptionTaken = u"La descripción ya existe."_s,
                            .stripName = u"PnAddEditDel1"_s,
                        },
                        parent)
{}
