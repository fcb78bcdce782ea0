#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Installs only what is missing.
set -euo pipefail

# locales-all gives the tests a German locale, under which number formatting must stay locale-free.
# qt6-translations-l10n: Qt's own dialogs (print, preview) in the interface language.
# poppler-utils (pdfinfo, pdftoppm) lets the print tests count and look at the pages they print;
# the desktop, AppStream, MIME and Debian tools check the installation and its package (lintian,
# and hardening-check from devscripts; man-db reads the manual page); the network library's tests
# run against a PostgreSQL server of their own.
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang lld libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libgl-dev zlib1g-dev libzip-dev libpulse-dev
  libhyphen-dev hyphen-de hyphen-en-us hyphen-es hyphen-it hyphen-pt-br
  fonts-dejavu-core fonts-liberation2 xvfb xauth
  locales-all
  libmpg123-dev libmp3lame-dev pulseaudio pulseaudio-utils
  espeak-ng-data libespeak-ng-dev
  xdg-utils
  poppler-utils
  desktop-file-utils appstream shared-mime-info file binutils dpkg-dev lintian devscripts man-db
  postgresql libpq-dev
)

# The tests against PipeWire's PulseAudio server (PELLIX_SOUND_SERVER=pipewire, see scripts/test.sh)
# start its daemons on a private session bus; none of them brings the bus daemon along.
if [ "${PELLIX_SOUND_SERVER:-}" = pipewire ]; then
  PACKAGES+=(pipewire pipewire-pulse wireplumber dbus-daemon)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
