#!/usr/bin/env bash
# Run by cpack after it writes a package (through cmake/ReproduciblePackages.cmake), so that the
# package is the same byte for byte wherever it is made, on any filesystem:
#   .tar.gz  CPack stores the members in the order the staging folder is read, which differs
#            between filesystems: written again in name order, every time SOURCE_DATE_EPOCH,
#            owner root, gzip without a name or time.
#   .deb     CPack sorts the members, but counts the staging folders' own sizes, which differ
#            between filesystems, into Installed-Size: that is counted again as dpkg-gencontrol
#            does (each file in whole KiB, 1 for anything else) and the control member rewritten.
# Usage: ReproduciblePackages.sh PACKAGE...
set -euo pipefail
: "${SOURCE_DATE_EPOCH:?}"
ustar() { tar --sort=name "--mtime=@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu "$@"; }

for package in "$@"; do
    work="$(mktemp -d "$package.XXXXXX")"
    case "$package" in
        *.tar.gz)
            tar -xzf "$package" -C "$work"
            (cd "$work" && ustar -cf - -- *) | gzip -9n > "$package.new"
            ;;
        *.deb)
            (cd "$work" && ar x "$package")
            members=$(ar t "$package" | tr '\n' ' ')
            [ "$members" = "debian-binary control.tar.gz data.tar.xz " ] || { echo "unexpected members: $members" >&2; exit 1; }
            size=$(xz -dc "$work/data.tar.xz" | tar -tvf - | awk '{ t += ($1 ~ /^-/) ? int(($3 + 1023) / 1024) : 1 } END { print t }')
            mkdir "$work/control"
            tar -xzf "$work/control.tar.gz" -C "$work/control"
            sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$work/control/control"
            (cd "$work/control" && ustar -cf - ./control ./md5sums) | gzip -9n > "$work/control.tar.gz"
            # ar's deterministic mode: members owned by root, mode 0644, time 0.
            (cd "$work" && ar qcD "$package.new" debian-binary control.tar.gz data.tar.xz)
            ;;
        *) rm -rf "$work"; continue ;;
    esac
    mv -f "$package.new" "$package"
    rm -rf "$work"
done
