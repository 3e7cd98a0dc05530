# Sourced by the database scripts: running SQL through isql-fb.

# SQL text literal: quotes doubled
sql_text() {
    printf "'%s'" "${1//\'/\'\'}"
}

# isql-fb on the SQL read from standard input, with the arguments given.
# Read as standard input, isql drops every byte beyond ASCII under the C or
# POSIX locale (LANG unset: a "su -" shell, ssh, a systemd unit), so "Café"
# would be stored as "Caf"; a script file it reads byte for byte, whatever the
# locale. So the SQL goes in as the file /dev/stdin (never a file on disk: it
# may hold a password), and the connection's character set is UTF8 from the
# start; the scripts also begin with SET NAMES UTF8 before they connect.
isql_stdin() {
    isql-fb -q -ch UTF8 -i /dev/stdin "$@"
}

# Runs the SQL read on standard input in one isql session, stopping at the
# first error. isql's exit status is not reliable for every failure, so its
# messages are checked as well. With "quiet", a failure is reported without
# isql's output (it would echo the statement, which may hold a password).
run_isql() {
    local mode=${1:-}
    local output
    if ! output=$(isql_stdin -bail -merge -user "${ISC_USER:-SYSDBA}" 2>&1); then
        [ "$mode" = quiet ] || printf '%s\n' "$output" >&2
        return 1
    fi
    if grep -qE 'Statement failed|SQLSTATE|^Expected end of statement|Dynamic SQL Error' <<<"$output"; then
        [ "$mode" = quiet ] || printf '%s\n' "$output" >&2
        return 1
    fi
    return 0
}
