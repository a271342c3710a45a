#!/usr/bin/env bash
# Builds the play build as play.sh does and runs the benchmark on it; arguments go to
# vellmark-bench (for example --frames=120). Figures count from this build only.
source "$(dirname "$0")/setup.sh" play
exec "$BUILD/bin/vellmark-bench" --demo="$BUILD/demo" "$@"
