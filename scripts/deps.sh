# Sourced by scripts/play, scripts/test and scripts/fuzz: installs the Debian packages the game
# needs when any is missing (through sudo when not root).
PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcairo2-dev libfontconfig-dev
  nlohmann-json3-dev libstb-dev
  fonts-comfortaa fonts-dejavu-core
  libgtest-dev libbenchmark-dev
  desktop-file-utils appstream
  xvfb x11-utils
)

# The browser build and its test, on top of those.
WEB_PACKAGES=(emscripten webp nodejs fonttools python3-brotli)
WEB_TEST_PACKAGES=(chromium)

# The readers' fuzz targets (scripts/fuzz): clang and its libFuzzer and sanitizer runtimes, and
# what the readers' sources build against.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev cmake ninja-build nlohmann-json3-dev libstb-dev)

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# npm comes with nodejs from nodejs.org's packages; Debian's own nodejs needs Debian's npm,
# which would conflict with the other.
install_npm_if_missing() {
  command -v npm >/dev/null && return 0
  PACKAGES=(npm)
  install_missing_packages
}
