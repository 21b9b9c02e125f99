# Sourced by the build scripts: the environment emscripten needs on Debian.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs}"
# Debian's emcc wrapper runs "python3" from PATH unless told otherwise; a
# python3 shim earlier on PATH (pyenv and the like) costs seconds a call on a
# busy machine, and the engine build calls it for every file.
if [ -z "${EMSDK_PYTHON:-}" ] && [ -x /usr/bin/python3 ]; then
  export EMSDK_PYTHON=/usr/bin/python3
fi
# The compiler cache takes paths below the checkout as relative, so a second
# clone of the tree (as CI makes) finds what the first compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
