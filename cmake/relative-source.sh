#!/bin/sh
# Runs a compile command with every argument under the build folder (where it
# runs) named relative to it: the Microsoft ABI names an anonymous namespace
# after a hash of the source path the compiler is given.
for argument in "$@"; do
  shift
  set -- "$@" "${argument#"$PWD"/}"
done
exec "$@"
