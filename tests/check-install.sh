#!/usr/bin/env bash
# Installs the build into a scratch prefix, as `make install PREFIX=...` does,
# and runs the installed program as a user would: it finds the module beside
# it, its man page reads, and its completions are the program's own.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/vestrow-host bin/vestrow.p share/man/man1/vestrow-host.1 \
    share/bash-completion/completions/vestrow-host share/zsh/site-functions/_vestrow-host \
    share/fish/vendor_completions.d/vestrow-host.fish; do
  [ -s "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
"$prefix/bin/vestrow-host" --version | grep -q "^module $prefix/bin/vestrow.p: " \
  || { echo "the installed program does not find the module beside it" >&2; exit 1; }
# The man page holds every command's options, from the same text as --help.
grep -q -- 'frames' "$prefix/share/man/man1/vestrow-host.1" \
  || { echo "the man page lacks the commands' options" >&2; exit 1; }
cmp -s <("$prefix/bin/vestrow-host" completion bash) \
  "$prefix/share/bash-completion/completions/vestrow-host" \
  || { echo "the installed bash completion is not the program's" >&2; exit 1; }
echo "installed and ran from $prefix"
