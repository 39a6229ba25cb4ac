#!/usr/bin/env bash
# Syntax-checks one of our source files with the exact flags of the build, without taking the
# build lock: a quick way to see compile errors before queueing a full build.
#   tools/dev-check.sh src/common/dsp/Foo.cpp
set -euo pipefail
cd "$(dirname "$0")/.."
file=$(realpath "$1")
python3 - "$file" <<'PY'
import json, shlex, subprocess, sys
path = sys.argv[1]
for entry in json.load(open("build/compile_commands.json")):
    if entry["file"] == path:
        args = shlex.split(entry["command"])
        out = [a for i, a in enumerate(args) if a != "-o" and (i == 0 or args[i - 1] != "-o")]
        out = [a for a in out if a != "-c"] + ["-fsyntax-only"]
        out = [a for a in out if not a.endswith("ccache")]
        sys.exit(subprocess.call(out, cwd=entry["directory"]))
print("not in compile_commands.json yet: re-run cmake (tools/dev-build.sh) after adding a file", file=sys.stderr)
sys.exit(3)
PY
