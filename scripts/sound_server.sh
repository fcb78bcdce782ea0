# shellcheck shell=bash
# A private sound server for the sound tests; sourced by scripts/with-servers.sh and
# scripts/deps.sh. start_sound_server starts one in a temporary runtime folder with sink "out" (the
# default output) and sink "in", whose monitor "in.monitor" is the default input, and exports
# PULSE_SERVER, PULSE_COOKIE and XDG_RUNTIME_DIR; stop_sound_server stops it and removes the
# folder. Nothing is written into the real home: every client of the server (pactl here, the
# tests) writes its cookie into the folder, and pactl runs with the folder as its home as the
# server does. When none starts, it exports PELLIX_AUDIO_OUTPUT=null and PELLIX_AUDIO_INPUT=null:
# the sound tests use the null devices and the server tests skip.
# The kind is the machine's own (sound_server_kind), or PELLIX_SOUND_SERVER: "pulseaudio", or
# "pipewire" (pipewire, wireplumber and pipewire-pulse on a private session bus, as Debian's
# desktops run them).

# The kind of server the tests use: PELLIX_SOUND_SERVER when set, else PipeWire's where
# pipewire-pulse is installed, else PulseAudio. $1: the dpkg folder that says what is installed.
sound_server_kind() {
  local kind=${PELLIX_SOUND_SERVER:-}
  if [ -z "$kind" ]; then
    kind=pulseaudio
    if [ "$(dpkg-query --admindir="$1" -W -f='${Status}' pipewire-pulse 2> /dev/null)" = "install ok installed" ]; then
      kind=pipewire
    fi
  fi
  case "$kind" in
    pulseaudio | pipewire) echo "$kind" ;;
    *) echo "PELLIX_SOUND_SERVER is pulseaudio or pipewire, not $kind" >&2; return 2 ;;
  esac
}

sound_dir=""
sound_kind=""
sound_runtime_before=""
stop_sound_server() {
  [ -n "$sound_dir" ] || return 0
  local pid pids p
  pid=$(cat "$sound_dir/pulse/pid" 2> /dev/null || true)
  if [ "$sound_kind" = pulseaudio ]; then
    XDG_RUNTIME_DIR="$sound_dir" HOME="$sound_dir" pulseaudio --kill > /dev/null 2>&1 || true
  fi
  # PipeWire's daemons and their bus, by the ids they were started with.
  pids=$(cat "$sound_dir/pids" 2> /dev/null || true)
  for p in $pids; do kill "$p" 2> /dev/null || true; done
  for p in $pid $pids; do
    for _ in $(seq 100); do kill -0 "$p" 2> /dev/null || break; sleep 0.1; done
  done
  rm -rf "$sound_dir"
  sound_dir=""
  # A runtime folder named after it is gone would be made again by the next program that asks
  # for it (Qt makes a missing one).
  if [ -n "$sound_runtime_before" ]; then
    export XDG_RUNTIME_DIR="$sound_runtime_before"
  else
    unset XDG_RUNTIME_DIR
  fi
  unset PULSE_SERVER PULSE_COOKIE
}
# pactl on server $1 with the rest as its arguments, at home in the runtime folder.
sound_pactl() {
  local server=$1
  shift
  HOME="$sound_dir" PULSE_SERVER="$server" pactl "$@"
}
start_pulseaudio() {
  printf '%s\n' "load-module module-native-protocol-unix auth-anonymous=1 socket=$sound_dir/native" \
    "load-module module-null-sink sink_name=out" "load-module module-null-sink sink_name=in" \
    "set-default-sink out" "set-default-source in.monitor" > "$sound_dir/pellix.pa"
  command -v pulseaudio > /dev/null 2>&1 &&
    HOME="$sound_dir" pulseaudio -n -F "$sound_dir/pellix.pa" --exit-idle-time=-1 --daemonize=yes \
      --log-target=file:"$sound_dir/pulseaudio.log" > /dev/null 2>&1 &&
    sound_pactl "unix:$sound_dir/native" info > /dev/null 2>&1 &&
    echo "unix:$sound_dir/native"
}
start_pipewire() {
  local server="unix:$sound_dir/pulse/native"
  local program
  for program in pipewire pipewire-pulse wireplumber dbus-daemon; do
    command -v "$program" > /dev/null 2>&1 || { echo "!! $program is missing" >&2; return 1; }
  done
  (
    # Everything the daemons keep stays in the runtime folder.
    export HOME="$sound_dir" PIPEWIRE_RUNTIME_DIR="$sound_dir" XDG_CONFIG_HOME="$sound_dir/config" \
      XDG_STATE_HOME="$sound_dir/state" XDG_DATA_HOME="$sound_dir/data"
    dbus-daemon --session --address="unix:path=$sound_dir/bus" --fork --print-pid > "$sound_dir/pids"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$sound_dir/bus"
    pipewire > "$sound_dir/pipewire.log" 2>&1 &
    echo $! >> "$sound_dir/pids"
    for _ in $(seq 100); do [ -S "$sound_dir/pipewire-0" ] && break; sleep 0.1; done
    wireplumber > "$sound_dir/wireplumber.log" 2>&1 &
    echo $! >> "$sound_dir/pids"
    pipewire-pulse > "$sound_dir/pipewire-pulse.log" 2>&1 &
    echo $! >> "$sound_dir/pids"
  )
  for _ in $(seq 100); do sound_pactl "$server" info > /dev/null 2>&1 && break; sleep 0.1; done
  sound_pactl "$server" load-module module-null-sink sink_name=out > /dev/null &&
    sound_pactl "$server" load-module module-null-sink sink_name=in > /dev/null || return 1
  # The session manager takes the defaults once it has seen the new sinks.
  for _ in $(seq 100); do
    sound_pactl "$server" set-default-sink out > /dev/null 2>&1 &&
      sound_pactl "$server" set-default-source in.monitor > /dev/null 2>&1 &&
      [ "$(sound_pactl "$server" get-default-source 2> /dev/null)" = in.monitor ] && break
    sleep 0.1
  done
  [ "$(sound_pactl "$server" get-default-sink 2> /dev/null)" = out ] &&
    [ "$(sound_pactl "$server" get-default-source 2> /dev/null)" = in.monitor ] && echo "$server"
}
start_sound_server() {
  sound_kind=$(sound_server_kind /var/lib/dpkg) || exit 2
  sound_runtime_before=${XDG_RUNTIME_DIR:-}
  sound_dir=$(mktemp -d)
  export XDG_RUNTIME_DIR="$sound_dir" PULSE_COOKIE="$sound_dir/cookie"
  local server=""
  case "$sound_kind" in
    pulseaudio) server=$(start_pulseaudio) || server="" ;;
    pipewire) server=$(start_pipewire) || server="" ;;
  esac
  if [ -n "$server" ]; then
    export PULSE_SERVER="$server"
    echo "== sound server: $sound_kind at $PULSE_SERVER ($(sound_pactl "$server" info | sed -n 's/^Server Name: //p'))"
  else
    echo "!!"
    echo "!! NOTICE: no $sound_kind sound server could be started: the sound tests use the null devices"
    echo "!! (PELLIX_AUDIO_OUTPUT=null, PELLIX_AUDIO_INPUT=null) and the server tests skip."
    echo "!!"
    export PELLIX_AUDIO_OUTPUT=null PELLIX_AUDIO_INPUT=null
  fi
}
