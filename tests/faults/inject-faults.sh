#!/bin/bash
# Runs a change (`vrax setHandler`) under injected faults: for every system call the
# change makes on the files of its XDG tree, at each occurrence (up to a limit per
# call), once (when=N) and from then on (when=N+), with several errnos, and with empty
# reads and writes that make no progress. Every run must end in one of the outcomes a
# user may see:
#   SUCCESS  with every list exactly as the change intends;
#   ERROR    with a reason line ("vrax: ...") on standard error, and every list byte for
#            byte as it was, or with a reason saying that a list could not be put back
#            and how it stands (then it holds the old or the new bytes, nothing else);
# and never: a torn, emptied or cut list, a file or folder left behind, an uncaught
# exception, a crash or a hang.
#
# Usage: inject-faults.sh VRAX [JOBS [LIMIT]]   (LIMIT: occurrences tried per call)
# Exits 77 (skipped) without strace or where it cannot trace.
set -u
SKIP=77
if [ "${1:-}" = --one ]; then mode=one; shift; else mode=all; fi
vrax=$1
shift
jobs=${1:-2}
limit=${2:-3}
# Errnos given to every call: the list's scenario takes them all; the fresh tree, whose
# calls fail by the same paths, the two that differ most (a failure; an interruption).
errnos_lists="EIO ENOSPC EINTR EACCES"
errnos_fresh="EIO EINTR"

# A tree of two applications and the user's lists: a main list of several groups and
# comments, and a desktop-specific list that names another default, so a change writes
# both. Scenario "fresh": no configuration folder yet, so the change creates it.
make_tree() {  # DIR SCENARIO
  local dir=$1
  mkdir -p "$dir/data/applications" "$dir/system/applications" "$dir/etc" "$dir/home"
  for id in chosen other; do
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true %%u\nMimeType=x-scheme-handler/vraxtest;\n' \
      "$id" >"$dir/system/applications/$id.desktop"
  done
  [ "$2" = fresh ] && return
  mkdir -p "$dir/config"
  cat >"$dir/config/mimeapps.list" <<'LIST'
# Kept by hand; every byte of this file matters.

[X-Vendor Settings]
zeta=1
alpha = 2 

[Default Applications]
text/plain=gedit.desktop;
   # an indented comment
x-scheme-handler/vraxtest=other.desktop;
application/pdf=evince.desktop;okular.desktop

[Added Associations]
image/png=eog.desktop;
x-scheme-handler/vraxtest=other.desktop;

[Removed Associations]
x-scheme-handler/vraxtest=chosen.desktop;
# trailing comment
LIST
  printf '# GNOME only\n[Default Applications]\nx-scheme-handler/vraxtest=other.desktop;\n' \
    >"$dir/config/gnome-mimeapps.list"
}

# Runs the change in the tree DIR, with any strace options given after it; its
# standard output, error and status go to DIR.out, DIR.err and DIR.rc.
run_change() {  # DIR [STRACE OPTIONS...]
  local dir=$1
  shift
  local config=$dir/config
  [ -e "$dir/SCENARIO_fresh" ] && config=$dir/new/config
  local tracer=()
  [ $# -gt 0 ] && tracer=(strace -f -qq -o /dev/null "$@")
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$dir/home" XDG_CONFIG_HOME="$config" \
    XDG_DATA_HOME="$dir/data" XDG_DATA_DIRS="$dir/system" XDG_CONFIG_DIRS="$dir/etc" \
    XDG_CURRENT_DESKTOP=GNOME \
    timeout -s KILL 60 "${tracer[@]}" "$vrax" setHandler --URL vraxtest --app chosen \
    >"$dir.out" 2>"$dir.err" </dev/null
  echo $? >"$dir.rc"
}

# The lists of a tree and every path in it, for comparing trees.
lists_of() { find "$1" -name '*mimeapps.list' -type f | sort; }
paths_of() { (cd "$1" && find . | sort); }
# Whether two trees hold the same lists, byte for byte.
same_lists() {
  [ "$(lists_of "$1" | sed "s|^$1||")" = "$(lists_of "$2" | sed "s|^$2||")" ] || return 1
  local list
  for list in $(lists_of "$1"); do cmp -s "$list" "$2${list#"$1"}" || return 1; done
}

# --one WORK SCENARIO SPEC: one run under the fault SPEC (an strace -e option); prints
# "CLASS SCENARIO SPEC".
run_one() {
  local work=$1 scenario=$2 spec=$3
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  cp -a "$work/$scenario.before/." "$dir/"
  local start=$SECONDS
  run_change "$dir" -e "trace=${spec%%:*}" -e "inject=$spec"
  local took=$((SECONDS - start))
  local rc out err class=""
  rc=$(cat "$dir.rc")
  out=$(cat "$dir.out")
  err=$(cat "$dir.err")
  if [ "$rc" = 137 ] || [ "$rc" = 124 ]; then
    class=HANG
  elif [ "$rc" != 0 ] && [ "$rc" != 1 ]; then
    class=CRASH
  elif printf '%s' "$err" | grep -q 'An error occurred: standard output' ||
    [ -z "$out$err" ]; then
    # The outcome could not be shown: standard output (and standard error, when every
    # write fails) failed. The run fails, and each list is whole, as it was or as
    # intended.
    class=OUTPUT_FAILED
    if [ "$rc" = 0 ]; then
      class=BAD_OUTPUT_FAILED
    elif ! diff -r -q "$dir" "$work/$scenario.before" >/dev/null &&
      ! diff -r -q "$dir" "$work/$scenario.after" >/dev/null; then
      class=BAD_OUTPUT_FAILED
    fi
  elif printf '%s' "$err" | grep -q -e 'terminate called' -e 'An error occurred'; then
    class=UNCAUGHT
  elif printf '%s' "$out" | grep -q 'SUCCESS'; then
    if diff -r -q "$dir" "$work/$scenario.after" >/dev/null; then
      class=SUCCESS
    elif same_lists "$dir" "$work/$scenario.after"; then
      class=LEFTOVER
    else
      class=BAD_SUCCESS
    fi
  elif printf "%s" "$out$err" | grep -q "ERROR"; then
    if ! printf '%s' "$err" | grep -q '^vrax: .'; then
      # Every failure says why, on a line of its own after the message.
      class=ERROR_WITHOUT_REASON
    elif diff -r -q "$dir" "$work/$scenario.before" >/dev/null; then
      class=ERROR_UNCHANGED
    elif same_lists "$dir" "$work/$scenario.before"; then
      class=LEFTOVER
    elif printf '%s' "$err" | grep -q -e 'could not be put back' -e 'was left as it is'; then
      # Each list holds its old bytes or the new ones, whole, and nothing else is left.
      class=ERROR_RESTORE_REPORTED
      local list name
      for list in $(lists_of "$dir"); do
        name=${list#"$dir"}
        cmp -s "$list" "$work/$scenario.before$name" ||
          cmp -s "$list" "$work/$scenario.after$name" || class=BAD_ERROR
      done
      [ "$(paths_of "$dir")" = "$(paths_of "$work/$scenario.before")" ] ||
        [ "$(paths_of "$dir")" = "$(paths_of "$work/$scenario.after")" ] || class=LEFTOVER
    else
      class=BAD_ERROR
    fi
  else
    class=NO_OUTCOME
  fi
  case $class in
    SUCCESS | ERROR_UNCHANGED | ERROR_RESTORE_REPORTED | OUTPUT_FAILED) ;;
    *) {
      echo "--- $class $scenario $spec (status $rc)"
      echo "$out"
      echo "$err"
      diff -r "$work/$scenario.before" "$dir" | head -20
    } >>"$work/failures.log" ;;
  esac
  echo "$class $scenario $spec ${took}s"
  rm -rf "$dir" "$dir.out" "$dir.err" "$dir.rc"
}

if [ $mode = one ]; then
  run_one "$@"
  exit 0
fi

command -v strace >/dev/null || { echo "strace is not installed"; exit $SKIP; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vrax-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
: >"$work/specs"
for scenario in lists fresh; do
  make_tree "$work/$scenario.before" $scenario
  [ $scenario = fresh ] && touch "$work/$scenario.before/SCENARIO_fresh"
  # The intended outcome: the change made without faults.
  cp -a "$work/$scenario.before" "$work/$scenario.after"
  run_change "$work/$scenario.after"
  grep -q SUCCESS "$work/$scenario.after.out" || {
    echo "FAIL: the change does not succeed without faults:"
    cat "$work/$scenario.after.out" "$work/$scenario.after.err"
    exit 1
  }
  # Every system call of the change, in order, with the files its arguments name.
  cp -a "$work/$scenario.before" "$work/$scenario.trace"
  run_change "$work/$scenario.trace" -y -o "$work/$scenario.calls"
  if ! grep -q SUCCESS "$work/$scenario.trace.out"; then
    echo "strace cannot trace here"
    exit $SKIP
  fi
  # The Nth call of each kind (strace counts each kind apart) that touches the tree:
  # every one from the change's first (it creates the configuration folder) on, and
  # the first LIMIT of each kind before, while the application is looked up.
  awk -v tree="$work/$scenario.trace" -v limit="$limit" '
    match($0, /^[0-9]+ +[a-z0-9_]+\(/) {
      name = substr($0, RSTART, RLENGTH - 1); sub(/^[0-9]+ +/, "", name)
      n = ++count[name]
      if (!index($0, tree)) next
      if (name == "mkdir") changing = 1
      if (changing || ++taken[name] <= limit) print name, n
    }' "$work/$scenario.calls" >"$work/$scenario.targets"
  errnos=errnos_$scenario
  while read -r name n; do
    for e in ${!errnos}; do
      echo "$scenario $name:error=$e:when=$n" >>"$work/specs"
      echo "$scenario $name:error=$e:when=$n+" >>"$work/specs"
    done
    case $name in
      read | pread64 | write | pwrite64)
        echo "$scenario $name:retval=0:when=$n" >>"$work/specs"
        echo "$scenario $name:retval=0:when=$n+" >>"$work/specs"
        ;;
    esac
  done <"$work/$scenario.targets"
done

started=$(date +%s)
xargs -P "$jobs" -L 1 bash "$self" --one "$vrax" "$work" <"$work/specs" | sort >"$work/results" || true
seconds=$(($(date +%s) - started))

total=$(wc -l <"$work/results")
echo "$total runs in ${seconds}s; calls given faults, by kind and scenario:"
for scenario in lists fresh; do
  printf '  %s:' $scenario
  awk '{ n[$1]++ } END { for (c in n) printf " %s %d", c, n[c]; print "" }' "$work/$scenario.targets"
done
echo "outcomes:"
awk '{ print $1 }' "$work/results" | sort | uniq -c
echo "errors whose list could not be put back, by fault:"
grep '^ERROR_RESTORE_REPORTED' "$work/results" | cut -d' ' -f2,3 | sed 's/^/  /'
if [ -s "$work/failures.log" ]; then
  head -200 "$work/failures.log"
  exit 1
fi
[ "$total" -gt 0 ] || exit 1
exit 0
