# Sourced by the database scripts: the rights of the stations' database
# account. The stations connect as that account (STATION_USER of
# defaults.env, VELARMO unless changed there or by VELARMO_STATION_USER): it
# reads and writes the program's rows and runs its routines, and nothing
# more: no DDL, no other database. Creating, upgrading and backing up the
# database are SYSDBA's.

# The stations' account name, checked: it goes into SQL text.
station_user() {
    local name=${VELARMO_STATION_USER:-}
    if [ -z "$name" ]; then
        name=$(sed -n 's/^STATION_USER=//p' "$db_dir/defaults.env" | tail -n 1)
    fi
    if [[ ! $name =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]]; then
        echo "the stations' account name \"$name\" is not a plain name (letters, digits, _)" >&2
        return 1
    fi
    printf '%s' "${name^^}"
}

# SQL granting the account every right the program uses on every object of
# the database as it is now (run again after each upgrade, so new tables and
# routines are covered): rows of the tables (only reading schema_version;
# only reading and adding to the audit trail, so no station changes or
# deletes what it recorded; nothing at all on user_passwords, the password
# hashes, which only f_isSuccessPass and p_setPass touch with rights of their
# own), the routines, the sequences and the exceptions.
# And ending attachments: the server station ends the connection of a
# station that stopped or vanished while holding rows. The engine lets an
# account end only its own attachments, so this reaches the stations alone,
# never SYSDBA's tools (a backup) or another account's.
grants_sql() {
    local user
    user=$(station_user) || return 1
    cat <<SQL
SET TERM ^;
EXECUTE BLOCK AS
    DECLARE name VARCHAR(63);
BEGIN
    FOR SELECT TRIM(rdb\$relation_name) FROM rdb\$relations
        WHERE COALESCE(rdb\$system_flag, 0) = 0 AND rdb\$relation_name <> 'USER_PASSWORDS' INTO name DO
        IF (name = 'SCHEMA_VERSION') THEN
            EXECUTE STATEMENT 'GRANT SELECT ON "' || name || '" TO USER $user';
        ELSE IF (name = 'AUDIT_TRAIL') THEN
            EXECUTE STATEMENT 'GRANT SELECT, INSERT ON "' || name || '" TO USER $user';
        ELSE
            EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || name || '" TO USER $user';
    FOR SELECT TRIM(rdb\$procedure_name) FROM rdb\$procedures
        WHERE COALESCE(rdb\$system_flag, 0) = 0 AND rdb\$package_name IS NULL INTO name DO
        EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || name || '" TO USER $user';
    FOR SELECT TRIM(rdb\$function_name) FROM rdb\$functions
        WHERE COALESCE(rdb\$system_flag, 0) = 0 AND rdb\$package_name IS NULL INTO name DO
        EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || name || '" TO USER $user';
    FOR SELECT TRIM(rdb\$generator_name) FROM rdb\$generators WHERE COALESCE(rdb\$system_flag, 0) = 0 INTO name DO
        EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || name || '" TO USER $user';
    FOR SELECT TRIM(rdb\$exception_name) FROM rdb\$exceptions WHERE COALESCE(rdb\$system_flag, 0) = 0 INTO name DO
        EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || name || '" TO USER $user';
END^
SET TERM ;^
GRANT DELETE ON MON\$ATTACHMENTS TO USER $user;
COMMIT;
SQL
}
