#!/usr/bin/env bash
# The server PC of the README's several stations, played without root inside
# network namespaces of one's own (run it under "unshare -rn"): this one is
# the server PC, 192.168.1.10 (and 10.0.0.10, an address outside the
# restaurant's network); a second one, linked to it by a virtual cable, is a
# station, 192.168.1.20 (and 10.0.0.20).
#   server-pc-netns.sh FBSERVER DIR FIREBIRD_CONF NFTABLES_CONF KEEPALIVE_COMMAND DATABASE
# FIREBIRD_CONF is Debian's firebird.conf as the README edits it, NFTABLES_CONF
# Debian's nftables.conf with the README's rules, KEEPALIVE_COMMAND the
# README's keepalive command made to write and load its file in DIR; the
# private server (FBSERVER start DIR/server, port 3050) runs on them with a
# copy of DATABASE. One line per finding:
#   connect FROM TO ok|refused   a station's connection (from the station or the server PC)
#   firewall loaded              the connections after it pass the README's firewall
#   keepalive TIMER              the server's side of the station's connection, as ss shows it
#   attachments N                the station's attachments on the server before its cable is pulled
#   gone SECONDS                 the server let the station go that long after its cable was pulled
#   gone never                   it had not after a minute
set -euo pipefail
fbserver=$1 dir=$2 firebird_conf=$3 nftables_conf=$4 keepalive=$5 database=$6

ip link set lo up
# the station: a network namespace of its own, kept by a sleeping process
unshare -n sleep 600 &
station=$!
server_dir=$dir/server
cleanup() {
    [ -z "${held:-}" ] || kill "$held" 2>/dev/null || true
    VELARMO_TEST_FB_PORT=3050 "$fbserver" stop "$server_dir" >/dev/null 2>&1 || true
    kill "$station" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ "$(readlink /proc/$station/ns/net)" != "$(readlink /proc/self/ns/net)" ] && break; sleep 0.1; done
at_station() { nsenter -t "$station" -n "$@"; }

ip link add veth0 type veth peer name veth1
ip link set veth1 netns "$station"
ip addr add 192.168.1.10/24 dev veth0
ip addr add 10.0.0.10/24 dev veth0
ip link set veth0 up
at_station ip link set lo up
at_station ip addr add 192.168.1.20/24 dev veth1
at_station ip addr add 10.0.0.20/24 dev veth1
at_station ip link set veth1 up

# the server PC set up as the README says (its firewall further down)
bash -c "$keepalive" >/dev/null
VELARMO_TEST_FB_PORT=3050 VELARMO_TEST_FB_BASE_CONF=$firebird_conf "$fbserver" start "$server_dir" >/dev/null
path=$server_dir/data/restaurante.fdb
cp "$database" "$path"
ISC_USER=SYSDBA ISC_PASSWORD=$(cat "$server_dir/sysdba.password")
export ISC_USER ISC_PASSWORD

# connect FROM HOST: whether a connection to HOST answers within 5 s (isql
# ignores the polite signal while it waits for an answer, hence -k)
connect() {
    local from=$1 host=$2 run=()
    [ "$from" = station ] && run=(nsenter -t "$station" -n)
    if printf 'SELECT 1 FROM rdb$database;\n' |
        timeout -k 1 5 "${run[@]}" isql-fb -q -ch UTF8 -i /dev/stdin "$host/3050:$path" 2>/dev/null | grep -q 1; then
        echo "connect $from $host ok"
    else
        echo "connect $from $host refused"
    fi
}
# the address outside the restaurant's network, before and after the firewall
connect station 10.0.0.10
nft -f "$nftables_conf"
echo "firewall loaded"
connect station 192.168.1.10
connect station 10.0.0.10
connect server localhost
connect server 192.168.1.10

# a station connected and silent, as between two orders: isql waiting on a
# pipe that is kept open and never written to
mkfifo "$dir/silence"
at_station isql-fb -q "192.168.1.10/3050:$path" <"$dir/silence" >/dev/null 2>&1 &
held=$!
exec 3>"$dir/silence"
# (the server listens on IPv6 too, so it sees the station as ::ffff:192.168.1.20)
socket() { ss -tnoH state established '( sport = :3050 )' | grep -F 192.168.1.20 || true; }
count_sql="SET HEADING OFF;
SELECT COUNT(*) FROM mon\$attachments WHERE mon\$remote_address LIKE '%192.168.1.20%';"
attachments() { printf '%s\n' "$count_sql" | isql-fb -q -ch UTF8 -i /dev/stdin "localhost/3050:$path" | tr -d ' \n'; }
for _ in $(seq 100); do [ -n "$(socket)" ] && [ "$(attachments)" = 1 ] && break; sleep 0.1; done
echo "keepalive $(socket | grep -o 'timer:([^)]*)' || echo none)"
echo "attachments $(attachments)"

# its cable pulled: the server hears nothing from it any more
at_station ip link set veth1 down
pulled=$SECONDS
while [ $((SECONDS - pulled)) -lt 60 ]; do
    if [ -z "$(socket)" ] && [ "$(attachments)" = 0 ]; then
        echo "gone $((SECONDS - pulled))"
        exit 0
    fi
    sleep 1
done
echo "gone never"
