#!/usr/bin/env bash
# The folders are layers: platform at the bottom, then storage, template,
# widgets, page, convert and app. A file includes headers of its own layer
# and of the layers below it that its library depends on, never of a layer
# above. Every project include of every source file is checked against that
# table. (That such an include also fails to build is shown by the
# layer_probe test.)
# Arguments: path of build/varno_w, source folder.
set -u
SRC=${2:?source folder}
cd "$SRC" || exit 1

declare -A MAY_USE=(
  [platform]="platform"
  [storage]="storage platform"
  [template]="template storage platform"
  [widgets]="widgets platform"
  [page]="page template storage platform"
  [convert]="convert page widgets template storage platform"
  [app]="app convert page widgets template storage platform"
)

failed=0
for layer in "${!MAY_USE[@]}"; do
  while IFS=: read -r file _ include; do
    # The folder of a project header ("layer/Name.h"); others are skipped.
    [[ $include =~ \#include\ \"([^/\"]+)/ ]] || continue
    used=${BASH_REMATCH[1]}
    case " ${MAY_USE[$layer]} " in
      *" $used "*) ;;
      *) echo "FAIL: $file (layer $layer) includes a header of $used: $include"; failed=1 ;;
    esac
  done < <(grep -n '#include "' "$layer"/*.h "$layer"/*.cpp 2>/dev/null)
done
[ "$failed" = 0 ] && echo "every include points down"
exit "$failed"
