# Sourced by the build scripts: the environment emscripten needs on Debian.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs}"
