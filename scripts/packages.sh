# The Debian packages the build, the game and the tests need; installed with apt-get when missing.
DICEMERE_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-wayland libxcb1-dev
  libasound2-dev libpulse-dev libfluidsynth-dev libvorbis-dev
  timgm6mb-soundfont
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-liberation2 fonts-dejavu-core
  libpng-dev zlib1g-dev libmspack-dev mscompress nlohmann-json3-dev
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool imagemagick x11-utils openbox desktop-file-utils sox
  appstream lintian libglib2.0-bin man-db weston
  python3 time valgrind
  emscripten node-acorn chromium python3-websocket python3-numpy python3-pil fonttools brotli
)
# Installed without their recommends, which are large and unused here (fluidsynth's is a
# soundfont of 148 MB; the page's music is rendered with the desktop's).
DICEMERE_PACKAGES_NO_RECOMMENDS=(
  fluidsynth vorbis-tools
)

# Installs those of the named packages that are missing; further apt-get options come first.
#   install_missing [APT_OPTION ...] -- PACKAGE ...
install_missing() {
  local options=()
  while [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  shift
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}" >&2
  fi
}

ensure_packages() {
  install_missing -- "${DICEMERE_PACKAGES[@]}"
  install_missing --no-install-recommends -- "${DICEMERE_PACKAGES_NO_RECOMMENDS[@]}"
}
