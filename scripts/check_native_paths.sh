#!/usr/bin/env bash
# The program's paths are Windows-1252 text; names on disk are UTF-8. A string's bytes handed
# straight to a file-system call miss every file whose name holds an umlaut, so they go through
# pellix::ToNativePath (or NativePathOf, FindPathNoCase). Lists the lines of the libraries and the
# program that hand such bytes to a file-system call another way, and fails when there are any.
# Usage: check_native_paths.sh <source root>
set -u
root=${1:-.}
folders="platform outside boxtree sysprobe core hyphora hearlo talkora pagewell craftbay pellix"
sinks='std::filesystem::|fs::|fopen\(|fstream|QFile|QDir\b|QImageReader|QUrl::fromLocalFile|setOutputFileName|::(open|stat|lstat|access|opendir|unlink|rename|realpath|mkdir)\('
bytes='\.GetString\(\)|\(LPC?T?STR\)|<LPC?T?STR>|\.View\(\)|Cp1252ToUtf8\('
cd "$root" || exit 2
found=$(grep -rnE --include='*.cpp' --include='*.h' "$sinks" $folders |
    grep -vE '^[^:]*/(tests|demo)/' | grep -E "$bytes" | grep -vE 'ToNativePath|NativePathOf|FindPathNoCase')
if [ -n "$found" ]; then
    echo "A Windows-1252 path reaches the file system without pellix::ToNativePath:"
    echo "$found"
    exit 1
fi
