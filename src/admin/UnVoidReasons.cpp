/*
 * Configures a DescriptionEditor for the list of void reasons: its table, window, column and
 * Spanish messages. The constructor passes these settings to the base and adds no behaviour of its
 * own.
 */
#include "admin/UnVoidReasons.h"

#include "admin/VoidReasons.h"

using namespace Qt::StringLiterals;

// The inner texts leave observing, modifying and adding as null strings; the wording for adding
// and modifying is in the outer members of the same names. Designated initializers must follow the
// order in which the members are declared.
TFrVoidReasons::TFrVoidReasons(Database &db, Messages &messages, QWidget *parent)
    : DescriptionEditor(db, messages,
                        {
                            .table = VoidReasons::table(),
                            .objectName = u"FrVoidReasons"_s,
                            .title = u"Motivos"_s,
                            .size = {560, 400},
                            .column = u"Descripción"_s,
                            .texts =
                                {
                                    .noun = u"motivo"_s,
                                    .masculine = true,
                                    .countNoun = u" motivo"_s,
                                    .plural = u"s"_s,
                                    .observing = QString(),
                                    .modifying = QString(),
                                    .adding = QString(),
                                },
                            .adding = u"Agregando motivo"_s,
                            .modifying = u"Modificando motivo"_s,
                            .emptyDescription = u"Descripción vacía."_s,
                            .descriptionTaken = u"El motivo ya existe."_s,
                            .stretchColumn = true,
                        },
                        parent)
{}
