#!/usr/bin/env bash
# Usage: lv2_validate.sh bundle.lv2 [juce_lv2_helper wexo_lv2_ttl_fixup]
#
# The LV2 bundle's TTL checked against the LV2 schemas by lv2_validate (Debian's lv2-dev, with
# sord_validate from sordi). One kind of report is expected and allowed: lv2:portProperty
# (enumeration, toggled) on the plug-in's parameters. The schema defines port properties for
# ports only, but JUCE's LV2 host reads a parameter's kind from nowhere else (see
# tools/build/Lv2TtlFixup.cpp). Any other report fails.
set -euo pipefail

bundle="$1" helper="${2:-}" fixup="${3:-}"
command -v lv2_validate >/dev/null && command -v sord_validate >/dev/null \
    || { echo "lv2_validate and sord_validate are needed (scripts/setup.sh installs them)"; exit 1; }

report=$(lv2_validate "$bundle"/*.ttl 2>&1 || true)
echo "$report" | tail -n 1

# Each report is an "error:" line and three indented lines: subject, predicate, object.
unexpected=$(echo "$report" | awk '
    /^(error|warning):/ { if (n) print rec; rec = $0; n = 1; next }
    n && /^ / { rec = rec " | " $1; next }
    n { print rec; n = 0 }
    END { if (n) print rec }' |
    grep -v -E '^error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port> \| https://wexo\.example/plugins/halcyra:[A-Za-z]+ \| http://lv2plug\.in/ns/lv2core#portProperty \| http://lv2plug\.in/ns/lv2core#(enumeration|toggled)$' || true)

if ! echo "$report" | grep -q "^Found [0-9]* errors among"; then
    echo "lv2_validate gave no summary:"
    echo "$report"
    exit 1
fi
if [ -n "$unexpected" ]; then
    echo "unexpected reports:"
    echo "$unexpected"
    exit 1
fi
echo "no unexpected reports"

# What hosts show of it: the author's e-mail as a mailto: URI, choices at whole numbers, and
# no preset without a name.
grep -q 'foaf:mbox <mailto:' "$bundle/dsp.ttl" || { echo "the e-mail is not a mailto: URI"; exit 1; }
if grep -E 'rdf:value -?[0-9]*\.' "$bundle/dsp.ttl"; then echo "a scale point is not a whole number"; exit 1; fi
if grep -q 'rdfs:label ""' "$bundle/manifest.ttl"; then echo "the manifest lists a preset without a name"; exit 1; fi

# The bundle's TTL is exactly JUCE's, written afresh from the built binary, after one run of the
# fix-up; a second run changes nothing.
if [ -n "$helper" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cp "$bundle"/*.so "$scratch/"
    (cd "$scratch" && HOME="$scratch" "$helper" "$scratch"/*.so >/dev/null)
    "$fixup" "$scratch"
    for f in manifest.ttl dsp.ttl ui.ttl; do
        diff -u "$bundle/$f" "$scratch/$f" || { echo "$f differs from JUCE's fixed once"; exit 1; }
    done
    "$fixup" "$scratch"
    for f in manifest.ttl dsp.ttl ui.ttl; do
        diff -u "$bundle/$f" "$scratch/$f" || { echo "a second fix-up changed $f"; exit 1; }
    done
    echo "the TTL is JUCE's, fixed; a second fix-up changes nothing"
fi
