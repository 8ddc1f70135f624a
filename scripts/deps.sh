# Installs the Debian packages a script needs, one group at a time.
# Sourced by the other scripts:
#   . scripts/deps.sh
#   need "the build tools" cmake g++ make
# A group whose packages are all installed prints nothing. Otherwise one line
# says what is installed and why; when the package lists cannot be updated or
# a package cannot be installed, a line says so and `need` returns 1 (a
# script run with `set -e` stops there; one that can go on without the group
# writes `need ... || true`).
deps_updated=no

need() {
  group=$1
  shift
  missing=""
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing="$missing $pkg"
  done
  [ -z "$missing" ] && return 0
  sudo=""
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "deps: $group need Debian packages that are not installed:$missing;" \
        "install them as root (apt-get install$missing) and run this again" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  if [ "$deps_updated" = no ]; then
    echo "deps: updating the Debian package lists (apt-get update)"
    if ! log=$($sudo apt-get update -qq 2>&1); then
      echo "deps: apt-get update failed, so $group cannot be installed:" >&2
      printf '%s\n' "$log" | tail -n 5 | sed 's/^/  /' >&2
      return 1
    fi
    deps_updated=yes
  fi
  echo "deps: installing $group:$missing"
  # shellcheck disable=SC2086
  if ! log=$($sudo apt-get install -y -qq --no-install-recommends $missing 2>&1); then
    echo "deps: installing $group failed (apt-get install$missing):" >&2
    printf '%s\n' "$log" | tail -n 5 | sed 's/^/  /' >&2
    return 1
  fi
}
