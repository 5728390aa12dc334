#!/usr/bin/env bash
# The end-to-end test of the optimised program: `bash scripts/e2e.sh [build folder]` (build/release
# by default, with vorna, vorna-fake-cloud and vorna-fake-assistant built). Two private desktops
# (X server, window manager, session bus, keyring, accessibility bus) with data folders of their
# own; nothing of the user's desktop or data is touched. On a failure it names the step and leaves
# screenshots, accessibility trees and the programs' output in build/e2e/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=build/e2e
rm -rf "$out"
mkdir -p "$out/proto"
# The document database's stubs for the test's reader of the fake cloud, from our own .proto files.
protos=$(cd platform/Cloud/proto && find google -name '*.proto' | sort)
(cd platform/Cloud/proto && protoc -I . -I /usr/include --python_out="../../../$out/proto" \
  --grpc_out="../../../$out/proto" --plugin=protoc-gen-grpc=/usr/bin/grpc_python_plugin $protos)
# Debian's accessibility, gRPC and D-Bus modules are the system interpreter's.
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$PWD/$out/proto:$PWD/scripts/e2e" exec timeout --kill-after=30 900 \
  /usr/bin/python3 -u scripts/e2e/main.py --build "$build" --out "$out"
