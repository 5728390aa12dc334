#!/usr/bin/env bash
# Installs every Debian package Vorna needs to build, test and run. Idempotent: when everything is
# already present the package manager is not asked anything.
set -euo pipefail

packages=(
  # toolchain and build
  build-essential g++ cmake ninja-build ccache mold pkg-config git
  # the source checks that run with the tests
  python3
  # the sanitizer builds' compiler, its sanitizer runtimes, and the symbolizer that puts file and
  # line in their reports
  clang-16 llvm-16 libclang-rt-16-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # runtime libraries
  libasio-dev nlohmann-json3-dev libicu-dev libssl-dev libspdlog-dev libfmt-dev
  libsqlite3-dev libsqlitecpp-dev libcurl4-openssl-dev libcpp-httplib-dev zlib1g-dev libical-dev
  libsecret-1-dev librlottie-dev
  # the cloud document database client: gRPC and protobuf (the generator and its gRPC plugin too,
  # for our own .proto files), and leveldb for each user's offline write queue and cache
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler libleveldb-dev
  # the service's public descriptors, which the field-number check compares our .proto files with
  golang-google-genproto-dev
  # the desktop's event sounds (the meeting card's chime) and the theme that holds them
  libcanberra-dev sound-theme-freedesktop
  # desktop
  qt6-base-dev qt6-base-dev-tools libfontconfig-dev qt6-svg-dev qt6-webengine-dev libgl-dev libxcb1-dev xvfb xauth
  # screenshots of a program running on a private display (xwd; convert turns them into PNG), and
  # clicks and keys sent to it when trying it by hand
  x11-apps imagemagick xdotool
  # a private session bus and keyring for the keychain and notification tests
  dbus-daemon dbus-bin gnome-keyring
  # the end-to-end test (scripts/e2e.sh): a window manager, the accessibility bus and Debian's
  # modules for the system Python to drive the program through it, read the session bus, read the
  # fake cloud over gRPC and open its sealed texts, and xprop to see the window manager up
  openbox at-spi2-core python3 python3-gi gir1.2-atspi-2.0 python3-pyatspi python3-grpcio python3-protobuf python3-cryptography x11-utils
  # fonts for rendering tests and screenshots (one with Chinese, Japanese and Korean characters)
  fonts-dejavu-core fonts-inter fonts-quicksand fonts-jetbrains-mono fonts-wqy-microhei
  # open icon set for symbol images (SVG, outlined and -fill variants)
  bootstrap-icons
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
