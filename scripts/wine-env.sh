# Sourced by the test command: runs the Windows build under Wine on a
# private X server with a fresh Wine prefix, both removed again on exit.
#   wine_start <build-win>   starts Xvfb and Wine, exports what the tests need
#   wine_stop                ends both (also on exit, through the trap)

wine_start() {
  local build=$1 displayfile
  wine_root=$(mktemp -d /tmp/drawdrill-wine-XXXXXX)
  displayfile="$wine_root/display"
  # -displayfd: the server picks a free display and writes its number.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension GLX -noreset \
    3>"$displayfile" >"$wine_root/xvfb.log" 2>&1 &
  wine_xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$displayfile" ]] && break
    sleep 0.1
  done
  [[ -s "$displayfile" ]] || { echo "wine: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$displayfile")"
  export WINEPREFIX="$wine_root/prefix"
  export WINEDEBUG=-all
  # No Mono or Gecko installer dialogs in a fresh prefix.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  # A fatal failure shows a message box on Windows; under test nobody
  # closes it, so the tests read Log.html and the error stream instead.
  export DRAWDRILL_NO_DIALOG=1
  # DLLs beside the tests: the cross-built libraries and the mingw runtime.
  local dirs="" dir
  while read -r dir; do
    [[ -n "$dir" ]] && dirs+="Z:${dir//\//\\};"
  done <"$build/dll-search.txt"
  export WINEPATH="$dirs"
  # One server for the whole run: every test process then starts in a
  # fraction of a second, and the desktop process it starts once holds none
  # of a test's output pipes.
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i </dev/null >"$wine_root/wineboot.log" 2>&1
  # Windows the X server's window manager would manage: this server has
  # none, and Wine waits two seconds for it at every window's end (each GL
  # test's window, each death test's child) before giving up.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    </dev/null >>"$wine_root/wineboot.log" 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
  [[ -n "${wine_root:-}" ]] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [[ -n "${wine_xvfb_pid:-}" ]] && kill "$wine_xvfb_pid" 2>/dev/null && wait "$wine_xvfb_pid" 2>/dev/null
  rm -rf "$wine_root"
  wine_root=""
}
