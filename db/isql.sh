# Sourced by the database scripts: running SQL through isql-fb.

# SQL text literal: quotes doubled
sql_text() {
    printf "'%s'" "${1//\'/\'\'}"
}

# Runs the SQL read on standard input in one isql session, stopping at the
# first error. isql's exit status is not reliable for every failure, so its
# messages are checked as well. With "quiet", a failure is reported without
# isql's output (it would echo the statement, which may hold a password).
run_isql() {
    local mode=${1:-}
    local output
    if ! output=$(isql-fb -q -bail -merge -user "${ISC_USER:-SYSDBA}" 2>&1); then
        [ "$mode" = quiet ] || printf '%s\n' "$output" >&2
        return 1
    fi
    if grep -qE 'Statement failed|SQLSTATE|^Expected end of statement|Dynamic SQL Error' <<<"$output"; then
        [ "$mode" = quiet ] || printf '%s\n' "$output" >&2
        return 1
    fi
    return 0
}
