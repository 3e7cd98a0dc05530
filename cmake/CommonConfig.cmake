# One interface target carries the language level, the warnings and Qt's
# strictness macros; every target of the project links it.
add_library(velarmo_common INTERFACE)
target_compile_features(velarmo_common INTERFACE cxx_std_20)
target_compile_options(velarmo_common INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(velarmo_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)
option(VELARMO_WERROR "Treat warnings as errors" OFF)
if(VELARMO_WERROR)
    target_compile_options(velarmo_common INTERFACE -Werror)
endif()

# The admin's initial password is an installation setting shared by the
# database creation script and the program's first-use help.
file(STRINGS ${CMAKE_SOURCE_DIR}/db/defaults.env VELARMO_DB_DEFAULTS REGEX "^ADMIN_INITIAL_PASSWORD")
string(REGEX MATCH "^ADMIN_INITIAL_PASSWORD=(.*)$" VELARMO_DB_DEFAULTS "${VELARMO_DB_DEFAULTS}")
set(VELARMO_ADMIN_INITIAL_PASSWORD "${CMAKE_MATCH_1}")
