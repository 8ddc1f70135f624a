#!/bin/sh
# Checks the Windows build under Wine, in a fresh Wine prefix: the shared
# golden cases, the project's end-to-end tests, a byte-for-byte comparison
# with the Linux build on the same projects, and the end of a run that is
# interrupted.
#
# usage: scripts/test-windows.sh ZARVO_EXE LINUX_ZARVO E2E_TESTS
#   ZARVO_EXE    the zarvo.exe to check (scripts/build-windows.sh builds it)
#   LINUX_ZARVO  the Linux zarvo it must agree with
#   E2E_TESTS    the Linux end-to-end test binary (zarvo_e2e_tests); it runs
#                zarvo.exe in place of the Linux zarvo through ZARVO_PROGRAM
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 3 ] || { sed -n '2,11s/^# \{0,1\}//p' "$0" >&2; exit 2; }
exe=$(realpath "$1")
linux=$(realpath "$2")
e2e=$(realpath "$3")

# Debian's wine64 keeps its loader off PATH.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d "${TMPDIR:-/tmp}/zarvo-wine-XXXXXX")
# Wine keeps its server's socket under TMPDIR: inside the work folder, it
# goes with it.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all TMPDIR="$work"
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' HUP INT PIPE TERM

started=$(date +%s)
mkdir "$WINEPREFIX"
# One server for the whole check, so that each run of zarvo.exe starts at
# once instead of bringing the prefix's services up and down again.
"$wineserver" -p
if ! "$wine" wineboot -i >"$work/wineboot.log" 2>&1; then
  echo "Wine could not set up its prefix:" >&2
  cat "$work/wineboot.log" >&2
  exit 1
fi
echo "Wine prefix ready in $(($(date +%s) - started)) s"

# The program the checks run: zarvo.exe through the Wine loader.
cat > "$work/zarvo" <<SCRIPT
#!/bin/sh
exec "$wine" "$exe" "\$@"
SCRIPT
chmod +x "$work/zarvo"

status=0
# Statically linked: only DLLs that every Windows has.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')
echo "zarvo.exe: $(wc -c < "$exe") bytes, uses $dlls"
for dll in $dlls; do
  case "$dll" in
    KERNEL32.dll | msvcrt.dll) ;;
    *) echo "zarvo.exe needs $dll beside it: it must be linked statically" >&2; status=1 ;;
  esac
done
echo "Golden cases, zarvo.exe under Wine:"
golden=0
python3 tests/golden/run_golden.py "$work/zarvo" || golden=$?
# 77: the shared cases are not beside the repository (the line above says so).
[ "$golden" = 0 ] || [ "$golden" = 77 ] || status=1
echo "End-to-end tests, zarvo.exe under Wine:"
ZARVO_PROGRAM="$work/zarvo" "$e2e" --gtest_brief=1 || status=1
echo "zarvo.exe under Wine against the Linux zarvo, then interrupted (Ctrl-C):"
python3 tests/windows/compare_builds.py "$linux" "$work/zarvo" || status=1
echo "Wine checks took $(($(date +%s) - started)) s in all"
exit "$status"
