#!/usr/bin/env bash
# Builds "manual.pdf" from docs/manual.md: the parameter table from the bundle's own parameter list
# (the render host's --list-params), the presets' measured figures and the editor's picture put in
# where the text marks them, then pandoc to groff's ms macros and groff to PDF.
# usage: make-manual.sh MANUAL.md RENDER-HOST BUNDLE FIGURES.md EDITOR.pdf|"" OUT.pdf
set -euo pipefail
source=$1 host=$2 bundle=$3 figures=$4 picture=$5 out=$6
for program in pandoc groff pdfunite; do
    if ! command -v "$program" >/dev/null; then
        echo "make-manual: $program is missing (bash scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inputs only: no outputs, program changes or MIDI controllers, which a user never sets here.
HOME="$work" "$host" --plugin "$bundle" --list-params | awk -F '\t' '
    NR == 1 { print "| # | Parameter | Unit | Range | Default |"; print "|-----:|------------------------------|---------|---------------------------|-----------:|"; next }
    $8 ~ /read-only|program-change/ || $2 ~ /^OUT:|^MIDI / { next }
    {
        range = $7 == 1 ? "off or on" : ($7 > 1 && $7 <= 40) ? sprintf("%s to %s in %d steps", $4, $5, $7) : sprintf("%s to %s", $4, $5)
        printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, range, $6
    }' >"$work/parameters.md"

# The picture goes in as groff's own PDF image request, rewritten by poppler first: groff reads
# only a PDF with a plain cross-reference table.
picture_line=""
if [ -n "$picture" ]; then
    pdfunite "$picture" "$work/editor.pdf"
    picture_line=$(printf '%s\n' '```{=ms}' ".PDFPIC -C $work/editor.pdf 6i" '```' '' \
        "*The editor at zoom 1, drawn from the product's skin when the bundle was built.*")
fi
awk -v params="$work/parameters.md" -v figures="$figures" -v picture="$picture_line" '
    /<!-- parameters -->/ { while ((getline line < params) > 0) print line; next }
    /<!-- preset figures -->/ { while ((getline line < figures) > 0) print line; next }
    /<!-- editor picture -->/ { print picture; next }
    { print }' "$source" >"$work/manual.md"

pandoc --standalone --from markdown --to ms "$work/manual.md" -o "$work/manual.ms"
# tbl for the tables, preconv (-k) for the UTF-8 text; -U lets the picture request ask pdfinfo for
# the picture's size (the text is ours, made here).
groff -U -t -ms -mpdfmark -Tpdf -k -P-pa4 "$work/manual.ms" >"$work/manual.pdf" 2>"$work/groff.log" || {
    cat "$work/groff.log" >&2
    exit 1
}
mv "$work/manual.pdf" "$out"
