# Shared set-up of the two top-level commands: install what is missing, configure, build.
# Sourced by play.sh and test.sh; $1 is the build flavour ("play", "test", "tsan" or "release"), any
# further arguments the targets to build (all when none).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FLAVOUR="$1"
TARGETS=("${@:2}")

PKGS="g++ cmake make pkg-config ninja-build ccache mold lld \
  libsdl2-dev libgl-dev libegl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libopenal-dev \
  libvorbis-dev liblua5.2-dev libtinyxml-dev libpng-dev zlib1g-dev libgtest-dev xvfb xauth \
  vorbis-tools sox"

installed=$(dpkg-query -W -f='${db:Status-Status}\n' $PKGS 2>/dev/null | grep -c '^installed$' || true)
if [ "$installed" -ne "$(echo $PKGS | wc -w)" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages; run as root (or install: $PKGS)" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $PKGS
fi

export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
BUILD="$ROOT/build/$FLAVOUR"
case "$FLAVOUR" in
  test) CONFIG=(-DCMAKE_BUILD_TYPE=Debug -DVELLMARK_SANITIZE=ON -DVELLMARK_WERROR=ON) ;;
  tsan) CONFIG=(-DCMAKE_BUILD_TYPE=Debug -DVELLMARK_TSAN=ON -DVELLMARK_WERROR=ON) ;;
  release) CONFIG=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
                   "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" -DVELLMARK_WERROR=ON) ;;
  *) CONFIG=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLMARK_SANITIZE=OFF) ;;
esac
cmake -S "$ROOT" -B "$BUILD" -G Ninja "${CONFIG[@]}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold >/dev/null
JOBS="${VELLMARK_JOBS:-$(nproc)}"
cmake --build "$BUILD" -j"$JOBS" ${TARGETS[@]:+--target "${TARGETS[@]}"}
