#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Idempotent: a second run only checks and prints nothing new.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
third="$root/third_party"
mkdir -p "$third"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

debian_packages=(
  build-essential cmake g++ pkg-config ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libonig-dev libutf8proc-dev libre2-dev libcld2-dev nlohmann-json3-dev
  libminizip-dev zlib1g-dev libexpat1-dev libqpdf-dev libhpdf-dev
  libcurl4-openssl-dev libssl-dev libwebkit2gtk-4.1-dev libgtk-3-dev
  sentencepiece python3-sentencepiece python3-onnx python3-numpy
  libreoffice-writer-nogui pandoc poppler-utils qpdf zip unzip valgrind
  xvfb xauth webkit2gtk-driver chromium openssl
  clang-14 libclang-rt-14-dev llvm-14 clang-format-14
  wngerman wfrench witalian wamerican
)

missing=()
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Debian archive address, read from the machine's own apt sources.
debian_mirror() {
  local uri=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk '/^URIs:/ {for (i=2;i<=NF;i++) if ($i !~ /security/) {print $i; exit}}' "$f")
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1=="deb" && $0 !~ /security/ {for (i=2;i<=NF;i++) if ($i ~ /^(https?|ftp):/) {print $i; exit}}' /etc/apt/sources.list)
  fi
  echo "${uri%/}"
}

# ONNX Runtime C API headers: libonnxruntime-dev of Debian 13, headers only,
# fetched through a private apt state so the machine's sources stay untouched.
ort_headers="$third/onnxruntime/include"
if [ ! -f "$ort_headers/onnxruntime_c_api.h" ]; then
  mirror=$(debian_mirror)
  [ -n "$mirror" ] || { echo "setup: no Debian archive in the apt sources" >&2; exit 1; }
  state="$third/apt-trixie"
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/etc/preferences.d" "$state/debs"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-trixie-stable.gpg] $mirror trixie main" > "$state/etc/sources.list"
  : > "$state/status"
  aptopts=(-o Dir::State="$state" -o Dir::State::Lists="$state/lists" -o Dir::State::status="$state/status"
           -o Dir::Cache="$state/cache" -o Dir::Etc::SourceList="$state/etc/sources.list"
           -o Dir::Etc::SourceParts=/dev/null -o Dir::Etc::Preferences="$state/etc/preferences"
           -o Dir::Etc::PreferencesParts="$state/etc/preferences.d" -o APT::Architecture=amd64
           -o Debug::NoLocking=1)
  echo "setup: fetching the ONNX Runtime headers (libonnxruntime-dev 1.21.0, trixie)"
  apt-get "${aptopts[@]}" update -qq >/dev/null
  (cd "$state/debs" && apt-get "${aptopts[@]}" download -qq libonnxruntime-dev=1.21.0* >/dev/null 2>&1 \
      || apt-get "${aptopts[@]}" download -qq libonnxruntime-dev >/dev/null)
  deb=$(ls "$state/debs"/libonnxruntime-dev_*.deb | head -1)
  rm -rf "$state/x" && mkdir -p "$state/x" && dpkg-deb -x "$deb" "$state/x"
  hdr=$(dirname "$(find "$state/x" -name onnxruntime_c_api.h | head -1)")
  mkdir -p "$ort_headers" && cp -r "$hdr"/. "$ort_headers/"
fi

# npm packages for the tests (the reference tokenizer) and the ONNX Runtime
# shared library, taken from onnxruntime-node without its install script.
npmdir="$root/scripts/npm"
if [ ! -d "$npmdir/node_modules/tokenizers" ] || [ ! -d "$npmdir/node_modules/onnxruntime-node" ]; then
  echo "setup: installing npm packages"
  (cd "$npmdir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
fi
ort_lib_dir="$third/onnxruntime/lib"
if [ ! -e "$ort_lib_dir/libonnxruntime.so.1" ]; then
  so=$(find "$npmdir/node_modules/onnxruntime-node/bin" -path '*linux/x64/*' -name 'libonnxruntime.so.1*' | sort | tail -1)
  [ -n "$so" ] || { echo "setup: onnxruntime-node has no linux-x64 library" >&2; exit 1; }
  mkdir -p "$ort_lib_dir"
  cp -L "$so" "$ort_lib_dir/libonnxruntime.so.1"
fi

# The page's toolchain (TypeScript, Vite, Vitest, playwright-core, the fonts),
# pinned by frontend/package-lock.json; the build then runs offline.
if [ ! -f "$root/frontend/node_modules/.package-lock.json" ] || \
   [ "$root/frontend/package-lock.json" -nt "$root/frontend/node_modules/.package-lock.json" ]; then
  echo "setup: installing the page's npm packages"
  (cd "$root/frontend" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
fi
