#!/usr/bin/env bash
# Installs what the start-up benchmark compares against: GNOME Web, which runs the same engine
# (WebKitGTK 4.1). Only this benchmark needs it, so scripts/install-deps does not install it.
set -euo pipefail
if command -v epiphany >/dev/null 2>&1 || command -v epiphany-browser >/dev/null 2>&1; then exit 0; fi
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends epiphany-browser
