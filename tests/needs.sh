#!/usr/bin/env bash
# Sourced by the build scripts: installs the Debian packages that a fresh
# machine lacks for the build (as root), or says which to install.
#   needs [EXTRA-CHECK:PACKAGE ...]
# Each extra is a file or a command, and the package that gives it.
needs() {
  local missing=() check package
  for pair in cmake:cmake g++:g++ /usr/include/gtest/gtest.h:libgtest-dev \
              /usr/include/stb/stb_image_write.h:libstb-dev \
              /usr/include/zlib.h:zlib1g-dev groff:groff-base pcxtoppm:netpbm \
              "$@"; do
    check=${pair%%:*}
    package=${pair#*:}
    if [[ $check == /* ]]; then
      [ -e "$check" ] || missing+=("$package")
    else
      command -v "$check" >/dev/null || missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing: ${missing[*]} (apt-get install them as root)" >&2
    return 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}
