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
  openbox vorbis-tools sox"

installed=$(dpkg-query -W -f='${db:Status-Status}\n' $PKGS 2>/dev/null | grep -c '^installed$' || true)
if [ "$installed" -ne "$(echo $PKGS | wc -w)" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages; run as root (or install: $PKGS)" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $PKGS
fi

# phase <name> <command...>: runs the command; with VELLMARK_PHASES naming a file (scripts/ci_time.sh)
# also writes the phase's wall time there.
phase() {
  local name="$1" start status=0
  shift
  start=$(date +%s%N)
  "$@" || status=$?
  if [ -n "${VELLMARK_PHASES:-}" ]; then
    printf '%-20s %8d s%s\n' "$name" $((($(date +%s%N) - start + 500000000) / 1000000000)) \
      "$([ $status -eq 0 ] || echo "  (exit $status)")" >>"$VELLMARK_PHASES"
  fi
  return $status
}

export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
BUILD="$ROOT/build/$FLAVOUR"
case "$FLAVOUR" in
  test) CONFIG=(-DCMAKE_BUILD_TYPE=Debug -DVELLMARK_SANITIZE=ON -DVELLMARK_WERROR=ON) ;;
  tsan) CONFIG=(-DCMAKE_BUILD_TYPE=Debug -DVELLMARK_TSAN=ON -DVELLMARK_WERROR=ON) ;;
  release) CONFIG=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
                   "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" -DVELLMARK_WERROR=ON) ;;
  *) CONFIG=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLMARK_SANITIZE=OFF) ;;
esac
phase "$FLAVOUR: configure" cmake -S "$ROOT" -B "$BUILD" -G Ninja "${CONFIG[@]}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold >/dev/null
JOBS="${VELLMARK_JOBS:-$(nproc)}"
# Timed, a whole build goes in three steps: the data tools, the data sets, the rest (the code).
if [ -n "${VELLMARK_PHASES:-}" ] && [ ${#TARGETS[@]} -eq 0 ]; then
  phase "$FLAVOUR: data tools" cmake --build "$BUILD" -j"$JOBS" --target vellmark_data_tools
  phase "$FLAVOUR: data sets" cmake --build "$BUILD" -j"$JOBS" --target vellmark_data_sets
fi
phase "$FLAVOUR: build" cmake --build "$BUILD" -j"$JOBS" ${TARGETS[@]:+--target "${TARGETS[@]}"}
