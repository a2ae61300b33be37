#!/usr/bin/env bash
# Installs what is missing, builds incrementally and starts Glimmora; arguments are passed on.
source "$(cd "$(dirname "$0")" && pwd)/scripts-common.sh"
install_missing
build_all >&2
exec "$BUILD/bin/glimmora" "$@"
