#!/usr/bin/env bash
# The pictures in docs/images/ against what this build draws: every picture is drawn again by
# scripts/make-docs-images.sh into the build tree (never over the checked-in ones) and compared
# pixel by pixel with ImageMagick. Also: every picture the documents show exists, and every
# picture in docs/images/ is shown somewhere.
#
# Usage: docs_images.sh SOURCE_DIR HALCYRA_HOST EDITOR_SHOT VST3_BUNDLE WORK_DIR
# Exit status 77 (skipped) when the build paints with another JUCE or font than the pictures
# were made with: every picture would differ, for reasons that are not faults.
set -euo pipefail
src="$1" host="$2" shot="$3" plugin="$4" work="$5"
images="$src/docs/images"

# A channel may differ by this much (rounding), and no pixel by more.
fuzz="2%"

rm -rf "$work"
mkdir -p "$work"
"$src/scripts/make-docs-images.sh" --out "$work" --host "$host" --shot "$shot" --plugin "$plugin" > "$work/make.log"

want="$(cat "$images/made-with.txt")"
got="$(cat "$work/made-with.txt")"
if [ "$want" != "$got" ]; then
    echo "SKIPPED: the pictures were made with $want, this build draws with $got; not compared"
    exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for f in "$images"/*.png; do
    [ -e "$work/$(basename "$f")" ] || fail "docs/images/$(basename "$f") is no longer drawn by scripts/make-docs-images.sh"
done
for f in "$work"/*.png; do
    name="$(basename "$f")"
    if [ ! -e "$images/$name" ]; then
        fail "docs/images/$name is missing (run scripts/make-docs-images.sh)"
        continue
    fi
    # AE: the number of pixels that differ by more than the fuzz; sizes that differ are an error.
    if ! differing="$(compare -metric AE -fuzz "$fuzz" "$images/$name" "$f" "$work/diff-$name" 2>&1)"; then
        fail "docs/images/$name differs from what the build draws: ${differing} pixels (drawn: $f, differences: $work/diff-$name)"
    else
        rm -f "$work/diff-$name"
    fi
done

# Pictures the documents show, and pictures nobody shows.
docs=("$src/README.md" "$src"/docs/*.md)
shown="$(grep -ho 'images/[A-Za-z0-9._-]*\.png' "${docs[@]}" | sed 's|^images/||' | sort -u)"
for name in $shown; do
    [ -e "$images/$name" ] || fail "a document shows images/$name, which does not exist"
done
for f in "$images"/*.png; do
    grep -qx "$(basename "$f")" <<< "$shown" || fail "docs/images/$(basename "$f") is shown in no document"
done

count="$(find "$work" -maxdepth 1 -name '*.png' ! -name 'diff-*' | wc -l)"
if [ "$failures" -gt 0 ]; then
    echo "$failures of the checks failed; scripts/make-docs-images.sh draws the pictures again, to be looked at and committed"
    exit 1
fi
echo "$count pictures match what the build draws (made with $got)"
