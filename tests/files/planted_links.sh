#!/usr/bin/env bash
# A user started without HOME or XDG_DATA_HOME (a service, "env -i", some launchers) in a
# machine whose temporary folder another user prepared: drive C:'s folder made there first,
# with links where the game's list and the installer's files go. Neither program writes
# through them: the file behind each link stays as it was, the game is played to its end
# without saving, and the installation fails with a non-zero exit status.
#
#   planted_links.sh DM_REPLAY GAME_SCRIPT WITH_INSTALLER   (run in the distribution medium)
set -euo pipefail
replay=$1 game=$2 installer=$3
if [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null; then
  echo "needs the superuser and setpriv to run the programs as another user"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
shared=$work/tmp # the machine's temporary folder
mkdir -m 1777 "$shared"
victim=$work/victim.txt # the file another user wants overwritten
head -c 520 /dev/zero | tr '\0' 'v' >"$victim"
cp "$victim" "$work/victim.orig"
drive=$shared/dicemere/drive_c
mkdir -p "$drive/WINDOWS" "$drive/dicemr"
chmod -R 777 "$shared/dicemere"
ln -s "$victim" "$drive/WINDOWS/dmkel30a.dat"
ln -s "$victim" "$drive/dicemr/readme.txt"

failed=0
fail() {
  echo "FAIL ($1): $2"
  failed=1
}

# nobody's home does not exist; uid 64123 is no user at all, so it has no home.
for user in 65534 64123; do
  chown "$user" "$victim"
  run() {
    setpriv --reuid="$user" --regid="$user" --clear-groups \
      env -i PATH=/usr/bin:/bin TMPDIR="$shared" ASAN_OPTIONS=detect_leaks=0 "$replay" "$@"
  }
  status=0
  run --seed 3 "$game" >"$work/out" 2>"$work/err" || status=$?
  [[ $status == 0 ]] || fail "$user" "the game ended with status $status: $(cat "$work/err")"
  grep -q '"caption":"Game Over"' "$work/out" || fail "$user" "the game was not played to its end"
  grep -q '"file":"C:\\\\WINDOWS\\\\dmkel30a.dat","bytes":0,"ok":false' "$work/out" ||
    fail "$user" "the list was saved somewhere"
  cmp -s "$victim" "$work/victim.orig" || fail "$user" "the game wrote through the planted link"
  if [[ $user == 64123 ]]; then
    grep -q 'no home folder' "$work/err" || fail "$user" "the missing home was not reported"
  fi

  if [[ $installer == 1 ]]; then
    status=0
    printf 'dialog ok\n' | run --installer >"$work/out" 2>"$work/err" || status=$?
    [[ $status != 0 ]] || fail "$user" "a failed installation ended with status 0"
    grep -q 'Installation completed' "$work/out" && fail "$user" "the installer said it completed"
    cmp -s "$victim" "$work/victim.orig" || fail "$user" "the installer wrote through the link"
    [[ -e $drive/dicemr/dm.exe ]] && fail "$user" "the installer copied into the shared folder"
  fi
done
[[ $failed == 0 ]] && echo "the planted links were never written through"
exit $failed
