#!/usr/bin/env bash
# Checks the Debian package a build folder made (cmake --build BUILD_DIR --target deb):
# lintian finds no error and no warning; unpacked into a fresh root folder, the
# package holds the game in /usr/games, its copyright and changelog, a man page
# naming the installed folders and metainfo and a desktop entry that validate;
# the unpacked game prints the project's version and starts in a virtual display.
#
#   tests/install/package_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: tests/install/package_test.sh BUILD_DIR}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
debs=("$build"/velmar_"$version"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package: no single velmar_${version}_*.deb in $build" >&2; exit 1; }
deb=${debs[0]}
failures=0
fail() { echo "package: FAIL: $*" >&2; failures=$((failures + 1)); }

echo "== lintian $deb"
lint=$(lintian --display-info --pedantic "$deb" 2>&1) || true
[ -n "$lint" ] && echo "$lint"
if grep -qE '^[EW]: ' <<<"$lint"; then fail "lintian reports errors or warnings"; fi
# What a Debian build gives every binary: hardening and a fully stripped executable.
for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-pie hardening-no-relro \
           binary-has-unneeded-section unstripped-binary-or-object; do
  if grep -q " $tag" <<<"$lint"; then fail "lintian: $tag"; fi
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
game="$root/usr/games/velmar"
for f in usr/games/velmar usr/share/doc/velmar/copyright usr/share/doc/velmar/changelog.gz \
         usr/share/man/man6/velmar.6.gz usr/share/velmar/velmar.dxg usr/share/velmar/velmar-2x.twins \
         usr/share/velmar/velmar-3x.twins usr/share/velmar/velmar-4x.twins usr/share/applications/velmar.desktop; do
  [ -f "$root/$f" ] || fail "not in the package: /$f"
done
man=$(zcat "$root/usr/share/man/man6/velmar.6.gz")
grep -q '/usr/share/velmar/' <<<"$man" || fail "the man page does not name /usr/share/velmar/"
! grep -q '/usr/local' <<<"$man" || fail "the man page names /usr/local"
desktop-file-validate "$root/usr/share/applications/velmar.desktop" || fail "desktop entry"
appstreamcli validate --pedantic "$root"/usr/share/metainfo/*.metainfo.xml || fail "metainfo"

said=$("$game" --version) || fail "--version exit status $?"
[ "$said" = "Velmar 4000 $version" ] || fail "--version says '$said', not 'Velmar 4000 $version'"

# A real start: the unpacked game in a window of a virtual display, left after a
# few seconds (timeout's 124 says it was still running then).
home="$root/home"
mkdir -p "$home"
status=0
# A display of its own (xvfb-run's clean-up of its folder can fail on a busy
# machine and would be taken for the game's failure): Xvfb picks a free number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.1; done
[ -s "$root/display" ] || fail "no virtual display for the start"
DISPLAY=":$(head -n1 "$root/display")" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
  timeout 8 "$game" --window >"$root/start.log" 2>&1 || status=$?
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
if [ "$status" -ne 124 ]; then
  cat "$root/start.log" >&2
  fail "the unpacked game did not keep running (exit status $status)"
fi
[ -d "$home/.local/share/velmar/Images" ] || fail "the unpacked game made no per-user folder"

if [ "$failures" -ne 0 ]; then
  echo "package: $failures check(s) failed" >&2
  exit 1
fi
echo "package: $(basename "$deb"): lintian clean, unpacked game prints its version and starts"
