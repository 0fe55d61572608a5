# Finding the top-level windows of a program on the X display in DISPLAY,
# with xwininfo, which sees the ones xdotool's name search misses. Sourced by
# the window tests under Wine.

# The top-level window with this exact title and, where given, size: "ID X Y W H".
find_window() {
  local title=$1 size=${2:-}
  xwininfo -root -children | while read -r id rest; do
    case $rest in
      "\"$title\":"*) ;;
      *) continue ;;
    esac
    local geometry
    geometry=$(sed -n 's/.*) *\([0-9]*x[0-9]*+[-0-9]*+[-0-9]*\) .*/\1/p' <<<"$rest")
    [ -z "$size" ] || [ "${geometry%%+*}" = "$size" ] || continue
    xwininfo -id "$id" | grep -q "IsViewable" || continue
    local w=${geometry%%x*} rest2=${geometry#*x}
    local h=${rest2%%+*} xy=${rest2#*+}
    echo "$id ${xy%%+*} ${xy#*+} $w $h"
    return
  done
}
wait_window() {
  local title=$1 size=${2:-} found= i
  for i in $(seq 1 150); do
    found=$(find_window "$title" "$size")
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}
wait_gone() {
  local id=$1 i
  for i in $(seq 1 50); do
    xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" || return 0
    sleep 0.2
  done
  return 1
}

# The test's work folder in base, one that the Wine user may enter, removed
# at the end together with the program in program, if that still runs.
program=
work_folder() {
  if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
    base=$(mktemp -d "$QUENDRIX_WINE_DIR/work/$1.XXXXXX")
    chown "${QUENDRIX_WINE_USER:-nobody}" "$base"
  else
    base=$(mktemp -d)
  fi
  chmod 755 "$base"
  trap remove_work_folder EXIT
}
remove_work_folder() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  rm -rf "$base"
}

winpath() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }
