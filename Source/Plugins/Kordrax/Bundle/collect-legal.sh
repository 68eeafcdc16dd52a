#!/usr/bin/env bash
# Fills the bundle's "Legal" folder: the project's licence, and the Debian copyright file of every
# package that provides a library the bundle links (ldd) or embeds (the static archives given),
# one file per package, with an index saying which library came from which package.
# usage: collect-legal.sh MODULE.so[:MODULE.so...] LEGAL-FOLDER PROJECT-LICENCE [EMBEDDED-ARCHIVE...]
# (the bundle's modules: its processing half and its editor half, which links the first)
set -euo pipefail
IFS=: read -r -a modules <<<"$1"
legal=$2 licence=$3
shift 3

# Each library's names as dpkg may know them: the resolved file and the name given, each also
# across Debian 12's merge of /lib into /usr/lib.
names_of() {
    local file c
    file=$(readlink -f "$1")
    for c in "$file" "$1"; do
        echo "$c"
        case "$c" in
            /usr/lib/*) echo "${c#/usr}" ;;
            /lib/*) echo "/usr$c" ;;
        esac
    done
}

libraries=""
for module in "${modules[@]}"; do
    if ! found=$(ldd "$module"); then
        echo "collect-legal: ldd cannot read $module" >&2
        exit 1
    fi
    if grep -q "not found" <<<"$found"; then
        echo "collect-legal: $module links libraries that are not installed:" >&2
        grep "not found" <<<"$found" >&2
        exit 1
    fi
    # The bundle's own modules, which one half links in the other, are the project's.
    for own in "${modules[@]}"; do
        found=$(grep -vF "$(basename "$own") =>" <<<"$found" || true)
    done
    libraries+="$found"$'\n'
done

rm -rf "$legal"
mkdir -p "$legal"
cp "$licence" "$legal/Kordrax.txt"
index="$legal/index.txt"
{
    echo "Kordrax is free software under the GNU General Public License, version 3 or later: Kordrax.txt."
    echo
    echo "The bundle links or embeds the libraries below. Each file named here is the copyright and"
    echo "licence text of the Debian package that provides the library."
    echo
    printf '%-40s %-32s %s\n' "Library" "Debian package" "Text"
} >"$index"

# ldd's lines with a path: "name => /path (address)"; the loader's own line has the path first.
mapfile -t linked < <(awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}' <<<"$libraries" | sort -u)
# The packages' file lists that dpkg -S searches, read in one pass (dpkg -S takes half a second
# a name); a line of the lists is a path, the list's file name the package.
declare -A owner
mapfile -t names < <(for library in "${linked[@]}" "$@"; do names_of "$library"; done | sort -u)
while IFS= read -r line; do
    list=${line%%.list:*}
    owner["${line#*.list:}"]=${list##*/}
done < <(printf '%s\n' "${names[@]}" | grep -HxF -f - /var/lib/dpkg/info/*.list || true)

for library in "${linked[@]}" "$@"; do
    package=""
    while IFS= read -r name; do
        if [ -z "$package" ] && [ -n "${owner[$name]:-}" ]; then package=${owner[$name]}; fi
    done < <(names_of "$library")
    if [ -z "$package" ]; then
        echo "collect-legal: no Debian package provides $library" >&2
        exit 1
    fi
    name=${package%%:*}
    text="/usr/share/doc/$name/copyright"
    if [ ! -r "$text" ]; then
        echo "collect-legal: the package $name of $library has no $text" >&2
        exit 1
    fi
    cp "$text" "$legal/$name.txt"
    kind=$(basename "$library")
    case "$library" in *.so*) ;; *) kind="$kind (compiled in)" ;; esac
    printf '%-40s %-32s %s\n' "$kind" "$name" "$name.txt" >>"$index"
done
