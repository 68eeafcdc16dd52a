#!/usr/bin/env bash
# Builds "manual.pdf" from docs/manual.md: the parameter table (kordrax-presets parameters, from the
# bundle's own parameter list), the presets' measured figures, the editor's picture and the signal
# flow's drawing put in where the text marks them, then pandoc to groff's ms macros and groff to PDF.
# usage: make-manual.sh MANUAL.md PARAMETERS.md FIGURES.md EDITOR.pdf|"" SIGNAL-FLOW.pdf|"" OUT.pdf
set -euo pipefail
source=$1 parameters=$2 figures=$3 picture=$4 flow=$5 out=$6
for program in pandoc groff pdfunite; do
    if ! command -v "$program" >/dev/null; then
        echo "make-manual: $program is missing (bash scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A picture goes in as groff's own PDF image request, rewritten by poppler first: groff reads only
# a PDF with a plain cross-reference table.
# usage: figure PDF WIDTH CAPTION|""
figure() {
    [ -n "$1" ] || return 0
    local copy
    copy="$work/$(basename "$1")"
    pdfunite "$1" "$copy"
    printf '%s\n' '```{=ms}' ".PDFPIC -C $copy $2" '```'
    [ -z "$3" ] || printf '\n%s\n' "*$3*"
}
picture_lines=$(figure "$picture" 6.27i "The editor at zoom 1, drawn from the product's skin when the bundle was built.")
# The drawing says what it is; the first page has room for it and no caption.
flow_lines=$(figure "$flow" 5.9i "")
awk -v params="$parameters" -v figures="$figures" -v picture="$picture_lines" -v flow="$flow_lines" '
    /<!-- parameters -->/ { while ((getline line < params) > 0) print line; next }
    /<!-- preset figures -->/ { while ((getline line < figures) > 0) print line; next }
    /<!-- editor picture -->/ { print picture; next }
    /<!-- signal flow -->/ { print flow; next }
    { print }' "$source" >"$work/manual.md"

pandoc --standalone --from markdown --to ms "$work/manual.md" -o "$work/manual.ms"
# pandoc sizes a table's columns to 70 ens in all; the text is 6.27 in wide (the manual's
# header), 88 ens at 10 points, so every column grows by that much.
awk '/^[lrc]w\([0-9.]+n\).*\.$/ {
        out = ""
        while (match($0, /w\([0-9.]+n\)/)) {
            width = substr($0, RSTART + 2, RLENGTH - 4) * 88 / 70
            out = out substr($0, 1, RSTART - 1) sprintf("w(%.1fn)", width)
            $0 = substr($0, RSTART + RLENGTH)
        }
        $0 = out $0
    } { print }' "$work/manual.ms" >"$work/wide.ms"
mv "$work/wide.ms" "$work/manual.ms"
# tbl for the tables, preconv (-k) for the UTF-8 text; -U lets the picture request ask pdfinfo for
# the picture's size (the text is ours, made here).
groff -U -t -ms -mpdfmark -Tpdf -k -P-pa4 "$work/manual.ms" >"$work/manual.pdf" 2>"$work/groff.log" || {
    cat "$work/groff.log" >&2
    exit 1
}
mv "$work/manual.pdf" "$out"
