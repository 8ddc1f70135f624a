#!/bin/sh
# Checks the Windows build under Wine, in a fresh Wine prefix: the shared
# golden cases, the project's end-to-end tests, a byte-for-byte comparison
# with the Linux build on the same projects (with zarvo-hydat, also the path
# from the small real HYDAT database to the yearly files), and the end of a
# run that is interrupted.
#
# usage: scripts/test-windows.sh ZARVO_EXE LINUX_ZARVO E2E_TESTS [HYDAT_EXE LINUX_HYDAT
#                                [REALTIME_EXE]]
#   ZARVO_EXE    the zarvo.exe to check (scripts/build-windows.sh builds it)
#   LINUX_ZARVO  the Linux zarvo it must agree with
#   E2E_TESTS    the Linux end-to-end test binary (zarvo_e2e_tests); it runs
#                zarvo.exe in place of the Linux zarvo through ZARVO_PROGRAM,
#                and zarvo-hydat.exe in place of the Linux zarvo-hydat
#                through ZARVO_HYDAT_PROGRAM
#   HYDAT_EXE    the zarvo-hydat.exe to check
#   LINUX_HYDAT  the Linux zarvo-hydat it must agree with
#   REALTIME_EXE the zarvo-realtime.exe to check: the end-to-end tests run
#                it through ZARVO_REALTIME_PROGRAM (its downloads through
#                Wine's WinHTTP from their loopback server, its --files runs
#                against the same whole files)
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 3 ] || [ $# -eq 5 ] || [ $# -eq 6 ] || { sed -n '2,22s/^# \{0,1\}//p' "$0" >&2; exit 2; }
exe=$(realpath "$1")
linux=$(realpath "$2")
e2e=$(realpath "$3")
hydat_exe=""
hydat_linux=""
if [ $# -ge 5 ]; then
  hydat_exe=$(realpath "$4")
  hydat_linux=$(realpath "$5")
fi
realtime_exe=""
[ $# -eq 6 ] && realtime_exe=$(realpath "$6")

# Debian's wine64 keeps its loader off PATH. It has no preloader to reserve
# the addresses Windows programs need before the system places anything:
# now and then a program then fails to start ("failed to map the shared user
# data", status 1, nothing printed under WINEDEBUG=-all), when the system's
# random placement took one of them. Wine programs run with that placement
# switched off, the same every time, where the system allows it.
wine=/usr/lib/wine/wine64
fixed=""
setarch -R true 2>/dev/null && fixed="setarch -R"
wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d "${TMPDIR:-/tmp}/zarvo-wine-XXXXXX")
# Wine keeps its server's socket under TMPDIR: inside the work folder, it
# goes with it.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all TMPDIR="$work"
# Without Wine's debugger, a program that crashes ends with the low byte of
# its exception's code (5 for an access violation), as on Windows; the
# debugger would end it with status 0, which the checks would take for a
# run that went well.
export WINEDLLOVERRIDES="winedbg.exe=d"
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
if ! $fixed "$wine" wineboot -i >"$work/wineboot.log" 2>&1; then
  echo "Wine could not set up its prefix:" >&2
  cat "$work/wineboot.log" >&2
  exit 1
fi
echo "Wine prefix ready in $(($(date +%s) - started)) s"

# The programs the checks run: zarvo.exe and zarvo-hydat.exe through the
# Wine loader.
cat > "$work/zarvo" <<SCRIPT
#!/bin/sh
exec $fixed "$wine" "$exe" "\$@"
SCRIPT
chmod +x "$work/zarvo"
if [ -n "$hydat_exe" ]; then
  cat > "$work/zarvo-hydat" <<SCRIPT
#!/bin/sh
exec $fixed "$wine" "$hydat_exe" "\$@"
SCRIPT
  chmod +x "$work/zarvo-hydat"
  export ZARVO_HYDAT_PROGRAM="$work/zarvo-hydat"
fi

if [ -n "$realtime_exe" ]; then
  cat > "$work/zarvo-realtime" <<SCRIPT
#!/bin/sh
exec $fixed "$wine" "$realtime_exe" "\$@"
SCRIPT
  chmod +x "$work/zarvo-realtime"
  export ZARVO_REALTIME_PROGRAM="$work/zarvo-realtime"
fi

status=0
# Statically linked: only DLLs that every Windows has (and its own HTTP
# client, for zarvo-realtime.exe).
for program in "$exe" $hydat_exe $realtime_exe; do
  name=$(basename "$program")
  dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    tr '\n' ' ')
  echo "$name: $(wc -c < "$program") bytes, uses $dlls"
  for dll in $dlls; do
    case "$dll" in
      KERNEL32.dll | msvcrt.dll | WINHTTP.dll) ;;
      *) echo "$name needs $dll beside it: it must be linked statically" >&2; status=1 ;;
    esac
  done
done
echo "Golden cases, zarvo.exe under Wine:"
golden=0
python3 tests/golden/run_golden.py "$work/zarvo" || golden=$?
# 77: the shared cases are not beside the repository (the line above says so).
[ "$golden" = 0 ] || [ "$golden" = 77 ] || status=1
echo "End-to-end tests, zarvo.exe${hydat_exe:+, zarvo-hydat.exe}${realtime_exe:+, zarvo-realtime.exe} under Wine:"
ZARVO_PROGRAM="$work/zarvo" "$e2e" --gtest_brief=1 || status=1
echo "An argument that is not Unicode (an unpaired surrogate, which only a Windows program" \
  "can pass), refused:"
x86_64-w64-mingw32-gcc-posix -O1 -static -municode tests/windows/unpaired_argument.c \
  -o "$work/unpaired_argument.exe"
for program in "$exe" $hydat_exe; do
  name=$(basename "$program" .exe)
  option=-C
  [ "$name" = zarvo ] || option=--out
  got=0
  $fixed "$wine" "$work/unpaired_argument.exe" "Z:$(printf '%s' "$program" | tr / '\\')" "$option" \
    >"$work/unpaired.out" 2>"$work/unpaired.err" </dev/null || got=$?
  first=$(head -n 1 "$work/unpaired.err")
  want="$name: argument 2 is not Unicode (it holds an unpaired surrogate): it cannot be taken as a name"
  if [ "$got" = 2 ] && [ "$first" = "$want" ] && [ ! -s "$work/unpaired.out" ]; then
    echo "PASS $name $option a<U+D800>b"
  else
    echo "FAIL $name $option a<U+D800>b: status $got, standard error:" >&2
    cat "$work/unpaired.err" >&2
    status=1
  fi
done
echo "zarvo.exe${hydat_exe:+ and zarvo-hydat.exe} under Wine against the Linux build, then" \
  "zarvo.exe interrupted (Ctrl-C):"
# shellcheck disable=SC2086
python3 tests/windows/compare_builds.py "$linux" "$work/zarvo" \
  ${hydat_exe:+"$hydat_linux" "$work/zarvo-hydat"} || status=1
echo "Wine checks took $(($(date +%s) - started)) s in all"
exit "$status"
