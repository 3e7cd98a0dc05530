#!/usr/bin/env bash
# PDF print queues for the tests: each printout lands as a PDF file that the
# tests read back with pdftotext. Starts the CUPS scheduler when it is not
# running (no systemd needed) and stops it again only if it started it.
#   cups.sh start DIR [HOLDER]   creates the queues; queue Q writes to DIR/Q
#   cups.sh stop DIR [HOLDER]    removes them once the last holder stops
# The queues and their cups-pdf settings are machine-wide, so build trees that
# test at the same time share them: each names itself as HOLDER (its build
# folder) and the last one to stop tears everything down. A test finds its own
# file by the unique document name it printed under.
set -euo pipefail
cmd=$1
R=$(realpath -m "$2")
holder=$(printf '%s' "${3:-default}" | md5sum | cut -c1-16)
# VelarmoRoll58 has a 58 mm receipt roll (5 mm margins) as its default
# paper; VelarmoRefusing takes no jobs; VelarmoFailing takes them and fails
# every one in its filter.
queues="VelarmoKitchen VelarmoBar VelarmoTicket VelarmoRoll58 VelarmoRefusing VelarmoFailing"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
add_printer=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/add-pdf-printer.sh

# The PDF printer's driver with one more paper, a 58 mm roll (in points:
# 164.4 wide, 14.2 of margin on each side), as a roll printer's driver has it.
roll_ppd() {
    sed -e 's|^\*PageSize A4/A4:.*|&\n*PageSize Roll58/58 mm: "<</PageSize[164.41 841.89]/ImagingBBox null>>setpagedevice"|' \
        -e 's|^\*PageRegion A4/A4:.*|&\n*PageRegion Roll58/58 mm: "<</PageSize[164.41 841.89]/ImagingBBox null>>setpagedevice"|' \
        -e 's|^\*ImageableArea A4/A4:.*|&\n*ImageableArea Roll58/58 mm: "14.17 0 150.24 841.89"|' \
        -e 's|^\*PaperDimension A4/A4:.*|&\n*PaperDimension Roll58/58 mm: "164.41 841.89"|' \
        -e 's|^\*DefaultPageSize: .*|*DefaultPageSize: Roll58|' \
        -e 's|^\*DefaultPageRegion: .*|*DefaultPageRegion: Roll58|' \
        -e 's|^\*DefaultImageableArea: .*|*DefaultImageableArea: Roll58|' \
        -e 's|^\*DefaultPaperDimension: .*|*DefaultPaperDimension: Roll58|' "$ppd"
}

scheduler_running() {
    [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]
}

remove_queues() {
    for q in $queues; do
        cancel -a -x "$q" 2>/dev/null || true
        lpadmin -x "$q" 2>/dev/null || true
        rm -f "/etc/cups/cups-pdf-$q.conf"
    done
}

stop_scheduler_if_ours() {
    [ -f "$R/cupsd.pid" ] || return 0
    pid=$(cat "$R/cupsd.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$R/cupsd.pid"
}

mkdir -p "$R"
exec 9>"$R.lock"
flock 9

case "$cmd" in
start)
    if ! scheduler_running; then
        mkdir -p /run/cups
        cupsd 9>&-
        for _ in $(seq 100); do scheduler_running && break; sleep 0.1; done
        if ! scheduler_running; then
            echo "the CUPS scheduler did not start; see /var/log/cups/error_log" >&2
            exit 1
        fi
        cat /run/cups/cupsd.pid > "$R/cupsd.pid"
    fi
    mkdir -p "$R/holders"
    touch "$R/holders/$holder"
    chmod 755 "$R"
    # the queues are made the way the README tells a user to make one
    for q in $queues; do
        driver=
        if [ "$q" = VelarmoRoll58 ]; then
            driver="$R/roll58.ppd"
            roll_ppd > "$driver"
        elif [ "$q" = VelarmoFailing ]; then
            driver="$R/failing.ppd"
            sed 's|^\*% cupsFilter:.*|*cupsFilter: "application/vnd.cups-pdf 0 /bin/false"|' "$ppd" > "$driver"
        fi
        bash "$add_printer" "$q" "$R/$q" ${driver:+"$driver"} >/dev/null
    done
    cupsreject -r "pruebas: no acepta trabajos" VelarmoRefusing
    echo "PDF queues $queues writing to $R"
    ;;
stop)
    rm -f "$R/holders/$holder"
    if [ -n "$(ls -A "$R/holders" 2>/dev/null)" ]; then
        echo "PDF queues still held by another test run"
        exit 0
    fi
    if scheduler_running; then remove_queues; fi
    stop_scheduler_if_ours
    for q in $queues; do rm -rf "${R:?}/$q"; done
    rm -f "$R/roll58.ppd" "$R/failing.ppd"
    rm -rf "$R/holders"
    rmdir "$R" 2>/dev/null || true
    ;;
*)
    echo "usage: cups.sh start|stop DIR [HOLDER]" >&2
    exit 2
    ;;
esac
