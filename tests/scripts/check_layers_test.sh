#!/usr/bin/env bash
# scripts/check-layers on small fixture trees: one include each, and the exit the
# layering rules give it. Run by CTest with the script's path.
set -uo pipefail
check=${1:?usage: check_layers_test.sh path/to/check-layers}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# including file | its include line | expected exit
cases=(
  'core/Bad.h|#include "gameplay/economy/SimpleBank.h"|1'
  'core/Good.h|#include "platform/engine/Component.h"|0'
  'gameplay/motion/Tween.cpp|#include "core/Good.h"|0'
  'core/sub/Rel.cpp|#include "../../gameplay/economy/SimpleBank.h"|1'
  'services/ads/Ads.cpp|#include "game/flow/GameManager.h"|1'
  'game/flow/GameManager.cpp|#include "services/ads/Ads.h"|0'
  'backend/Store.cpp|#include "core/Good.h"|0'
  'backend/Store.cpp|#include "server/Server.h"|1'
  'server/Server.cpp|#include "backend/Store.h"|1'
  'game/flow/GameManager.cpp|#include "app/PoliceApp.h"|1'
  'app/PoliceApp.cpp|#include "backend/Store.h"|0'
  'tests/core/Bad.cpp|#include "app/PoliceApp.h"|0'
  'core/Sys.h|#include <gameplay/economy/SimpleBank.h>|0'
  # Inside game/: its folders' ranking.
  'game/chase/Car.cpp|#include "game/flow/GameManager.h"|0'
  'game/flow/GameManager.cpp|#include "game/chase/ChaseLevel.h"|1'
  'game/flow/SaveData/Bucket.h|#include "game/flow/GameManager.h"|0'
  'game/chase/sub/Rel.cpp|#include "../../screens/GameScreen.h"|1'
  'game/tools/MathHelper.cpp|#include "game/devtools/ContentValidator.h"|1'
  'game/devtools/ContentValidator.cpp|#include "game/chase/ChaseLevel.h"|0'
  'game/GameTypes.cpp|#include "game/devtools/ContentValidator.h"|0'
  'game/flow/Level.cpp|#include "game/GameTypes.h"|1'
  'game/unranked/Thing.cpp|#include "game/flow/GameManager.h"|1'
)

# Every header a case includes exists, as in a real tree.
headers=(gameplay/economy/SimpleBank.h platform/engine/Component.h core/Good.h
         game/flow/GameManager.h services/ads/Ads.h server/Server.h backend/Store.h
         app/PoliceApp.h game/chase/ChaseLevel.h game/screens/GameScreen.h
         game/devtools/ContentValidator.h game/GameTypes.h)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$c"
  tree="$work/tree"
  rm -rf "$tree"
  for h in "${headers[@]}"; do mkdir -p "$tree/$(dirname "$h")"; : >"$tree/$h"; done
  mkdir -p "$tree/$(dirname "$file")"
  printf '#pragma once\n%s\n' "$line" >"$tree/$file"
  out=$("$check" "$tree" 2>&1)
  got=$?
  if [[ $got != "$want" ]]; then
    echo "FAIL: $file with '$line': exit $got, expected $want"
    echo "$out"
    failed=1
  elif [[ $want == 1 && $out != *"$file:2:"* ]]; then
    echo "FAIL: $file with '$line': the report does not name file and line: $out"
    failed=1
  fi
done
exit $failed
