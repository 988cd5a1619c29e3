#!/usr/bin/env bash
# Installs what building, running and testing the card composer needs on Debian 12, and nothing
# that is already there.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-image-formats-plugins libxcb1-dev libcurl4-openssl-dev zlib1g-dev libgtest-dev
  fonts-wqy-microhei
  xvfb xdotool x11-utils imagemagick libimage-exiftool-perl webp squid
  openbox xfwm4 fluxbox bspwm wmctrl dbus-daemon
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
