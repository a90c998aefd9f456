# Debian packages the build, the program and the tests need: run.sh
# installs the first list, test.sh both.
VTRX_PLAY_PACKAGES=(g++ cmake ninja-build pkg-config libtelnet-dev libasound2-dev)
VTRX_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev busybox-static ncurses-term tmux
                    man-db groff-base mandoc dpkg-dev lintian python3)

# EnsurePackages NAME...: installs those of the named packages that are
# missing (through sudo when not root); nothing when all are there.
EnsurePackages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing Debian packages: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
