#!/usr/bin/env bash
# The plug-in exports DllMain alone and imports only the host's members,
# GetKeyState and the C library.
set -euo pipefail
plugin=$1
fail=0

exports=$(nm -D --defined-only "$plugin" | awk '{print $3}')
if [[ "$exports" != "DllMain" ]]; then
  echo "exports other than DllMain:"; echo "$exports"; fail=1
fi

host_members='^(ScriptThread::(ScriptThread|~ScriptThread|RunTick|OnStart|OnKill|SetName|IsThreadAlive|Wait)\(|ScriptHookManager::RegisterThread\(|NativeInvoke::SpeedyInvoke\(|GetKeyState$)'
while read -r symbol; do
  case "$symbol" in
    *@GLIBC_*) ;;  # the C library
    _ITM_deregisterTMCloneTable|_ITM_registerTMCloneTable|__gmon_start__) ;;  # weak, from crt
    *) [[ "$(c++filt "$symbol")" =~ $host_members ]] || { echo "unexpected import: $(c++filt "$symbol")"; fail=1; } ;;
  esac
done < <(nm -D --undefined-only "$plugin" | awk '{print $2}')

while read -r library; do
  case "$library" in
    libScriptHook.so|libc.so.6|libm.so.6) ;;
    *) echo "unexpected library dependency: $library"; fail=1 ;;
  esac
done < <(readelf -d "$plugin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

[[ $fail -eq 0 ]] && echo "halvenor.so: exports DllMain, imports only the host, GetKeyState and libc"
exit $fail
