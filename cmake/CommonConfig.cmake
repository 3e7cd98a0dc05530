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

# Hardening, as Debian builds its packages (dpkg-buildflags): fortified libc
# calls, a stack protector, position-independent executables, and the
# relocations resolved at start and then made read-only (relro, bindnow).
# The package is made from this same build, so every build has them;
# fortifying needs optimization, so a Debug build goes without it.
option(VELARMO_HARDENING "Build with the hardening flags of Debian's packages" ON)
if(VELARMO_HARDENING)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    target_compile_options(velarmo_common INTERFACE
        -fstack-protector-strong -fstack-clash-protection -fcf-protection
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    target_link_options(velarmo_common INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
