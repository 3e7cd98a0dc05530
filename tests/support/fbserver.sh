#!/usr/bin/env bash
# A private Firebird server for the tests, listening on 127.0.0.1 only, with its
# own configuration, security database and a random SYSDBA password, and
# nothing changed under /etc.
#   fbserver.sh start DIR    starts it (DIR/data holds the databases it may open)
#   fbserver.sh restart DIR  stops it and starts it again, keeping its databases
#   fbserver.sh stop DIR     stops it and removes DIR
# The port is VELARMO_TEST_FB_PORT (3051 when unset); the password is written
# to DIR/sysdba.password, readable only by its owner; the stations' account
# (STATION_USER of db/defaults.env) gets one in DIR/station.password.
# VELARMO_TEST_FB_BASE_CONF names a firebird.conf (Debian's, edited as the
# README says) whose settings the server takes under its own: it then listens
# where that file says instead of on 127.0.0.1 only, and on the events port
# VELARMO_TEST_FB_AUX_PORT when that is set. Firebird takes the first line of
# a setting, so the server's own lines go first. VELARMO_TEST_FB_SECURITY_DB
# is the security database to start from (a copy of Debian's, for a server
# in a user namespace, where Debian's own cannot be read).
set -euo pipefail
cmd=$1
R=$(realpath -m "$2")
port=${VELARMO_TEST_FB_PORT:-3051}
fb_lib=/usr/lib/x86_64-linux-gnu/firebird/3.0

listening() {
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

# Stops the server and waits until it is gone and its port is free: a
# server killed while busy may hold the port a moment after the signal, and a
# new one started then would find it taken and end at once.
stop() {
    if [ -f "$R/server.pid" ]; then
        pid=$(cat "$R/server.pid")
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        for _ in $(seq 100); do listening || break; sleep 0.1; done
    fi
}

launch() {
    export FIREBIRD=$R/ FIREBIRD_LOCK=$R/lock
    setsid /usr/sbin/firebird >>"$R/server.out" 2>&1 </dev/null &
    local pid=$!
    echo "$pid" > "$R/server.pid"
    for _ in $(seq 100); do
        # the port answers, and it is this server that answers
        if listening && kill -0 "$pid" 2>/dev/null; then
            echo "private Firebird server on 127.0.0.1:$port"
            exit 0
        fi
        sleep 0.1
    done
    echo "the private Firebird server did not start; see $R/server.out" >&2
    exit 1
}

case "$cmd" in
start)
    stop
    rm -rf "$R"
    mkdir -p "$R/data" "$R/lock" "$R/intl"
    chmod 700 "$R"
    # a real copy: the character sets do not load through a symlink
    cp "$fb_lib/intl/libfbintl.so" "$R/intl/"
    cp "$fb_lib/intl/fbintl.conf" "$R/intl/" 2>/dev/null || cp /etc/firebird/3.0/fbintl.conf "$R/intl/"
    cp /etc/firebird/3.0/plugins.conf "$R/"
    ln -s "$fb_lib/firebird.msg" "$R/firebird.msg"
    ln -s "$fb_lib/plugins" "$R/plugins"
    cp "${VELARMO_TEST_FB_SECURITY_DB:-/var/lib/firebird/3.0/system/security3.fdb}" "$R/security3.fdb"
    base=${VELARMO_TEST_FB_BASE_CONF:-}
    {
        echo "RemoteServicePort = $port"
        [ -n "$base" ] || echo "RemoteBindAddress = 127.0.0.1"
        [ -z "${VELARMO_TEST_FB_AUX_PORT:-}" ] || echo "RemoteAuxPort = $VELARMO_TEST_FB_AUX_PORT"
        cat <<CONF
SecurityDatabase = $R/security3.fdb
AuthServer = Srp256, Srp
UserManager = Srp
WireCrypt = Enabled
ServerMode = Super
DatabaseAccess = Restrict $R/data
UdfAccess = None
CONF
        [ -z "$base" ] || cat "$base"
    } > "$R/firebird.conf"
    umask 077
    head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$R/sysdba.password"
    head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$R/station.password"
    pw=$(cat "$R/sysdba.password")
    station_pw=$(cat "$R/station.password")
    station_user=$(sed -n 's/^STATION_USER=//p' "$(dirname "${BASH_SOURCE[0]}")/../../db/defaults.env" | tail -n 1)
    export FIREBIRD=$R/ FIREBIRD_LOCK=$R/lock
    # SYSDBA, and the account the stations connect as (its rights are in
    # each database, given when the database was made)
    printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncreate or alter user %s password '%s' using plugin Srp;\ncommit;\n" \
        "$pw" "$station_user" "$station_pw" | isql-fb -q -user SYSDBA "$R/security3.fdb" >/dev/null
    mkdir -p /var/log/firebird
    launch
    ;;
restart)
    stop
    launch
    ;;
stop)
    stop
    rm -rf "$R"
    ;;
*)
    echo "usage: fbserver.sh start|restart|stop DIR" >&2
    exit 2
    ;;
esac
