#!/usr/bin/env bash
# Adds a PDF printer: a CUPS queue whose jobs land as PDF files, to try the
# program without a receipt printer (the tests make their queues with it too).
#   add-pdf-printer.sh NAME [FOLDER [PPD]]
# FOLDER is where its PDFs land (default: ~/PDF of the user who printed);
# PPD replaces the PDF printer's own driver (the tests give one with a
# receipt roll as its paper). An existing queue of that name is replaced.
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 3 ] && [[ $1 =~ ^[A-Za-z0-9_-]+$ ]] || {
    echo "usage: add-pdf-printer.sh NAME [FOLDER [PPD]]  (NAME: letters, digits, - and _)" >&2
    exit 2
}
name=$1
folder=${2:-}
ppd=${3:-/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd}
sudo=
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi

uri=cups-pdf:/
if [ -n "$folder" ]; then
    folder=$(realpath -m "$folder")
    $sudo mkdir -p "$folder"
    $sudo chmod 755 "$folder"
    # the cups-pdf backend reads /etc/cups/cups-pdf-NAME.conf for cups-pdf:/NAME
    printf 'Out %s\nLabel 1\nUserUMask 0022\nGrp lpadmin\n' "$folder" |
        $sudo tee "/etc/cups/cups-pdf-$name.conf" >/dev/null
    uri=cups-pdf:/$name
fi
# pdftocairo keeps the fonts real (with Ghostscript they come out as Type 3
# and cannot be read back as text); a job that fails is aborted, not left to
# stop the queue. lpadmin warns that PPD drivers are deprecated: shown only
# on failure.
if ! out=$($sudo lpadmin -p "$name" -E -v "$uri" -P "$ppd" \
    -o pdftops-renderer-default=pdftocairo -o printer-error-policy=abort-job 2>&1); then
    echo "$out" >&2
    exit 1
fi
echo "PDF printer $name ready${folder:+, writing to $folder}"
